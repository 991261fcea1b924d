#include "Artwork.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QResource>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace fumikura {

namespace {

// The name of the picture drawn for `ratio`: the 1× one at 1 and below, the 2× one above.
QString scaledName(const QString& name, qreal ratio) {
    if (ratio <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name + QStringLiteral("@2x")
                   : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// The pixels per logical pixel of the picture artwork picks for `ratio`.
qreal drawnRatio(qreal ratio) {
    return ratio > 1 ? 2 : 1;
}

// `image`, drawn at `drawnAt`, scaled smoothly to the device pixels of its logical size at
// `ratio`.
QImage rescaled(const QImage& image, qreal drawnAt, qreal ratio) {
    const QSizeF logical = QSizeF(image.size()) / drawnAt;
    QImage scaled = image.scaled(qRound(logical.width() * ratio), qRound(logical.height() * ratio),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QImage packedArtwork(const QString& name) {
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
    return image;
}

} // namespace

qreal artworkPixelRatio() {
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap artwork(const QString& name, qreal devicePixelRatio) {
    const QImage drawn = packedArtwork(scaledName(name, devicePixelRatio));
    const qreal drawnAt = drawnRatio(devicePixelRatio);
    if (devicePixelRatio > 1 && devicePixelRatio != drawnAt)
        return QPixmap::fromImage(rescaled(drawn, drawnAt, devicePixelRatio));
    // The ratio is set on the pixmap, not on the image, whose pixels it would copy.
    QPixmap pixmap = QPixmap::fromImage(drawn);
    pixmap.setDevicePixelRatio(drawnAt);
    return pixmap;
}

QPixmap artwork(const QString& name) {
    return artwork(name, artworkPixelRatio());
}

QIcon artworkIcon(const QString& name) {
    QIcon icon;
    icon.addPixmap(artwork(name, 1));
    // The 2x picture only where a screen is scaled: at 100 % it is never read in.
    if (artworkPixelRatio() > 1)
        icon.addPixmap(artwork(name, 2));
    return icon;
}

QImage decodeArtwork(const QString& fileName, qreal devicePixelRatio) {
    // The format comes from the name, and nothing is guessed: guessing would load every image
    // plugin installed (WebP, TIFF, MNG and their libraries).
    const QString drawnName = scaledName(fileName, devicePixelRatio);
    QImageReader reader(QStringLiteral(":/assets/") + drawnName,
                        fileName.endsWith(QLatin1String(".png")) ? "png" : "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::logic_error("missing artwork: " + drawnName.toStdString());
    const qreal drawnAt = drawnRatio(devicePixelRatio);
    if (devicePixelRatio > 1 && devicePixelRatio != drawnAt)
        return rescaled(image, drawnAt, devicePixelRatio);
    QImage shown = image;
    shown.setDevicePixelRatio(drawnAt);
    return shown;
}

} // namespace fumikura
