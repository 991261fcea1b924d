/*
 * Tells a photo's format from its first bytes alone, checking in order for the JPEG start-of-image
 * signature, the eight-byte PNG signature, then an ISO base media 'ftyp' box naming a HEIF brand.
 * It also gives each kind's name for the user and tests a declared size against photoLimits.
 */
#include "PhotoKind.h"

#include <QtEndian>

namespace fumikura {
namespace {

bool isHeifBrand(QByteArrayView brand) {
    for (const char* heif : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"}) {
        if (brand == QByteArrayView(heif, 4))
            return true;
    }
    return false;
}

bool isHeif(QByteArrayView head) {
    // Bytes 0–3 hold the box size, 4–7 'ftyp', 8–11 the major brand and 12–15 a minor version,
    // which is skipped; compatible brands start at 16.
    if (head.size() < 16 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    // The box's size bounds its brands; only the first 64 bytes are looked at.
    const qsizetype boxSize = qFromBigEndian<quint32>(head.data());
    // A box size of 0 or below 16 leaves end under 16, so the file is not HEIF. Example: a box of
    // 24 in 100 bytes checks one compatible brand, at 16.
    const qsizetype end = std::min<qsizetype>({boxSize, head.size(), 64});
    if (end < 16)
        return false;
    if (isHeifBrand(head.sliced(8, 4)))
        return true;
    for (qsizetype pos = 16; pos + 4 <= end; pos += 4) {
        if (isHeifBrand(head.sliced(pos, 4)))
            return true;
    }
    return false;
}

} // namespace

PhotoKind detectPhotoKind(QByteArrayView head) {
    if (head.size() >= 3 && head.first(3) == QByteArrayView("\xFF\xD8\xFF", 3))
        return PhotoKind::Jpeg;
    if (head.size() >= 8 && head.first(8) == QByteArrayView("\x89PNG\r\n\x1A\n", 8))
        return PhotoKind::Png;
    if (isHeif(head))
        return PhotoKind::Heif;
    return PhotoKind::Other;
}

QString photoKindName(PhotoKind kind) {
    switch (kind) {
    case PhotoKind::Jpeg:
        return QStringLiteral("JPEG");
    case PhotoKind::Png:
        return QStringLiteral("PNG");
    case PhotoKind::Heif:
        return QStringLiteral("HEIC");
    case PhotoKind::Other:
        break;
    }
    return QString();
}

bool pastPhotoLimits(QSize size) {
    // Widened to qint64 so that the product of two int sides cannot overflow.
    const qint64 width = size.width(), height = size.height();
    return width <= 0 || height <= 0 || width > photoLimits::kMaxSide ||
           height > photoLimits::kMaxSide || width * height > photoLimits::kMaxPixels;
}

} // namespace fumikura
