#pragma once

#include <QtGlobal>

namespace fumikura {

// What the program agrees to decode of a picture from outside: the preview, and the photos shrunk
// for a mail. A picture file is read whole into memory before it is decoded,
// and a decoded picture takes 4 bytes a pixel (8 while a 16-bit-a-channel file is decoded), so
// these bound what one picture can take: about 130 MB for the file and 400 MB for the picture.
namespace pictureLimits {
inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 kMaxSide = 30000;        // pixels, either way
inline constexpr qint64 kMaxPixels = 50'000'000; // width × height
inline constexpr int kAllocationLimitMiB = 400;  // what Qt's reader may allocate for one picture
// Scans in one JPEG. Every scan of a progressive JPEG makes the decoder pass over the whole
// picture again, however few bytes the scan holds: at 49 million pixels a pass takes 20 to 40 ms,
// so half a megabyte of one scan repeated 3000 times keeps the decoder busy for a minute or two.
// Writers make 10 scans (libjpeg's progression for a colour picture, 6 for grey) and the tools
// that optimise scans a few dozen at most; 100 bounds a load to a few seconds.
inline constexpr qint64 kMaxScans = 100;
} // namespace pictureLimits

} // namespace fumikura
