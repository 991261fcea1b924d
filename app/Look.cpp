#include "Look.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QResource>
#include <QTranslator>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace fumikura {

QFont popFont(qreal points, int weight, bool italic) {
    QFont font(kPopFont);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

QFont gothicFont(qreal points, int weight) {
    QFont font(kGothicFont);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QPixmap artwork(const QString& name) {
    // The build stores each picture decoded: a 16-byte header (magic, width, height, format), then
    // the pixels. They are shown straight from the program's own memory.
    const QResource resource(QStringLiteral(":/assets/") + name);
    const uchar* data = resource.data();
    constexpr qsizetype kHeader = 16;
    if (!data || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < kHeader || std::memcmp(data, "FMKA", 4) != 0)
        throw std::logic_error("missing artwork: " + name.toStdString());
    const auto width = qFromLittleEndian<quint32>(data + 4);
    const auto height = qFromLittleEndian<quint32>(data + 8);
    const auto format = static_cast<QImage::Format>(qFromLittleEndian<quint32>(data + 12));
    if (resource.size() != kHeader + qsizetype(width) * height * 4)
        throw std::logic_error("damaged artwork: " + name.toStdString());
    const uchar* pixels = data + kHeader;
    QImage image(pixels, int(width), int(height), int(width) * 4, format);
    // Pixels must be 4-byte aligned to be read in place; elsewhere they are copied once.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
        image = image.copy();
    return QPixmap::fromImage(image);
}

QImage decodeArtwork(const QString& fileName) {
    // The format comes from the name, and nothing is guessed: guessing would load every image
    // plugin installed (WebP, TIFF, MNG and their libraries).
    QImageReader reader(QStringLiteral(":/assets/") + fileName,
                        fileName.endsWith(QLatin1String(".png")) ? "png" : "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::logic_error("missing artwork: " + fileName.toStdString());
    return image;
}

void installLook(QApplication& app) {
    // Reggae One (fonts-reggae) is a heavy, angular pop face like the one the captions were drawn
    // in; M PLUS 1 and IPA P Gothic stand in for glyphs it lacks.
    QFont::insertSubstitutions(kPopFont, {QStringLiteral("Reggae One"), QStringLiteral("M PLUS 1"),
                                          QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(kGothicFont,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});

    // Edit boxes and editors have no font of their own: a proportional gothic that every Japanese
    // desktop reads comfortably.
    app.setFont(QFont(kGothicFont, 11));
    app.setWindowIcon(QIcon(artwork(QStringLiteral("icon"))));

    // Qt's own texts (the OK of a message box, the edit boxes' context menus, the file dialog)
    // in Japanese, whatever the session's language.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace fumikura
