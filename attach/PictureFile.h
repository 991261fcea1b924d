#pragma once

#include <QImage>
#include <QString>

namespace fumikura {

// What the preview agrees to load. A picture file is read whole into memory before it is decoded,
// and a decoded picture takes 4 bytes a pixel (8 while a 16-bit-a-channel file is decoded), so
// these bound what one preview can take: about 130 MB for the file and 400 MB for the picture.
namespace pictureLimits {
inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 kMaxSide = 30000;        // pixels, either way
inline constexpr qint64 kMaxPixels = 50'000'000; // width × height
inline constexpr int kAllocationLimitMiB = 400;  // what Qt's reader may allocate for one picture
} // namespace pictureLimits

// Loads the picture file at `path`, a local path used as typed (neither trimmed nor completed).
// The format is told by the file's content: Windows bitmap (also run-length encoded), icon,
// cursor, GIF (its first frame), JPEG, PNG, WebP and TIFF.
//
// Returns the null image for the empty text. Throws Failure, with a Japanese message that names
// the file and says what is wrong and what to do, when the path names nothing, a folder or
// anything but a regular file; when the file cannot be read, is empty, or is larger than
// kMaxFileBytes; when it is no picture of the formats above (Windows metafiles and enhanced
// metafiles are recognised and named as formats the preview does not show); when its data is
// damaged or ends early; and when the picture it declares exceeds kMaxSide or kMaxPixels, which
// is checked before any pixel is decoded. Throws std::bad_alloc only when memory runs out below
// those limits. Safe to call from any thread.
QImage loadPicture(const QString& path);

} // namespace fumikura
