#pragma once

// A HEIC/HEIF photo for the preview, which Qt's readers do not show: decoded by libheif and
// fitted into the preview's area.

#include "JpegCodec.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

namespace fumikura {

// The HEIF photo `bytes` (a whole file, named `name` in messages) fitted within `fitWithin`
// device-independent pixels for a screen of `devicePixelRatio`, proportions kept and never made
// larger (an empty `fitWithin`: its own size); the returned image carries the ratio. Turned as the
// file's own transformations say (rotation, mirror, crop) and converted to sRGB. A stored
// thumbnail at least as large as needed is decoded instead of the whole picture.
//
// Returns the null image when `cancelled` answers true (asked before and after decoding; libheif's
// decode itself cannot be stopped). Throws Failure, with a Japanese message that names the file
// and says what is wrong and what to do, for bytes that are no HEIF file, damaged data, a coding
// this build of libheif cannot decode, and a picture past photoLimits (judged from its boxes
// before any pixel is decoded). Throws std::bad_alloc only when memory runs out. Safe to call from
// any thread.
QImage loadHeifPreview(QByteArrayView bytes, const QString& name, QSize fitWithin,
                       qreal devicePixelRatio = 1.0, const CancelCheck& cancelled = {});

// The same for the file at `path`, read whole (a regular file of at most
// photoLimits::kMaxFileBytes); Failure also when it cannot be read, with the reason.
QImage loadHeifPreview(const QString& path, QSize fitWithin, qreal devicePixelRatio = 1.0,
                       const CancelCheck& cancelled = {});

} // namespace fumikura
