#pragma once

// JPEG decoding at a reduced size and JPEG encoding, with libjpeg(-turbo) directly: the decoder
// scales by eighths as it decodes, so a 12-megapixel photo wanted at 1600 pixels is never
// decoded whole; both are given up between scanlines once asked to.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <functional>

namespace fumikura {

// Answers true once the work is to be given up. Called often (every few scanlines), from the
// working thread.
using CancelCheck = std::function<bool()>;

enum class JpegProblem {
    None,
    Damaged,      // libjpeg refused the data
    Truncated,    // the data ends before the picture does
    TooLarge,     // the frame is past photoLimits
    TooManyScans, // more scans than photoLimits::kMaxScans
    Unsupported,  // a colour model or precision this decoder does not turn into RGB
    Cancelled,
};

struct JpegDecoded {
    // Format_RGB32, in the stored orientation (no Exif turn applied); its colour space is the
    // embedded ICC profile's where there is a valid one. Null unless problem is None.
    QImage image;
    QSize fullSize; // the frame's size, when the header could be read
    JpegProblem problem = JpegProblem::None;
};

// Decodes `jpeg` at the smallest of libjpeg's eighth scales (1/8 … 8/8) whose both sides are at
// least `atLeast` (in the stored orientation); an invalid `atLeast` decodes the full size. The
// frame is checked against photoLimits before any pixel is decoded, and the scans against
// kMaxScans as they are read. `cancelled` (may be empty) is asked between scanlines.
JpegDecoded decodeJpeg(QByteArrayView jpeg, QSize atLeast, const CancelCheck& cancelled = {});

// `image` (any format; an alpha channel is dropped, the caller flattens it first) as a baseline
// JFIF JPEG of `quality` with 4:2:0 chroma. Empty when cancelled between scanlines.
QByteArray encodeJpeg(const QImage& image, int quality, const CancelCheck& cancelled = {});

} // namespace fumikura
