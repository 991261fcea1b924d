#include "Artwork.h"

#include <QImageReader>
#include <QResource>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace fumikura {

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

} // namespace fumikura
