#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QString>

namespace fumikura {

// The photo formats the shrinking reads, told apart by the file's first bytes, never by its name.
enum class PhotoKind {
    Other, // anything else: sent as it is
    Jpeg,  // JPEG (JFIF, Exif)
    Png,   // PNG
    Heif,  // HEIC from a phone, and the other HEIF brands libheif reads
};

// The kind whose signature `head` starts with. Looks at most at the first 64 bytes: for HEIF, an
// ISO base media 'ftyp' box whose major or a compatible brand names a HEIF brand (heic, heix,
// hevc, hevx, heim, heis, mif1, msf1).
PhotoKind detectPhotoKind(QByteArrayView head);

// How the kind is named to the user ("JPEG", "PNG", "HEIC"); empty for Other.
QString photoKindName(PhotoKind kind);

// What a photo file may declare before the shrinking decodes any pixel of it. The same bounds as
// the preview's (a file is read whole, a decoded picture takes 4 bytes a pixel), so that a file
// the preview refuses is refused here too, and a few bytes that declare a picture of gigabytes
// are judged from their headers.
namespace photoLimits {
inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 kMaxSide = 30000;        // pixels, either way
inline constexpr qint64 kMaxPixels = 50'000'000; // width × height
// Scans in one JPEG: each scan of a progressive JPEG makes the decoder pass over the whole picture
// again, however few bytes it holds. Writers make at most a few dozen.
inline constexpr int kMaxScans = 100;
inline constexpr int kAllocationLimitMiB = 400; // what Qt's PNG reader may allocate
} // namespace photoLimits

// Whether a picture of `size` (as its headers declare it) is past photoLimits.
bool pastPhotoLimits(QSize size);

} // namespace fumikura
