#pragma once

#include "PictureLimits.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace fumikura {

// How the preview wants a picture.
struct PictureRequest {
    // The area the picture is shown in, in device-independent pixels. A picture larger than the
    // area either way is scaled down, smoothly, to fit it whole, keeping its proportions, and
    // made for screens of `devicePixelRatio` device pixels to a device-independent one (the
    // returned image carries that ratio); a picture that fits keeps its own size. An empty area:
    // every picture keeps its own size.
    QSize fitWithin;
    qreal devicePixelRatio = 1.0;
    // Asked, from the loading thread, between the pieces of the file as it is read and decoded.
    // Once it answers true, the reading stops, the decoder stops soon after (at its next read),
    // and loadPicture returns the null image.
    std::function<bool()> cancelled;
};

// Loads the picture file at `path`, a local path used as typed (neither trimmed nor completed).
// The format is told by the file's content: Windows bitmap (also run-length encoded), icon,
// cursor, GIF (its first frame), JPEG, PNG, WebP and TIFF. A picture is turned as its file says
// it was taken (a JPEG's Exif orientation, a TIFF's orientation tag), so that it stands upright.
// A JPEG fitted into `request.fitWithin` is decoded at about the size it is shown at (the JPEG
// decoder scales while it decodes); the other formats are decoded whole and then scaled.
//
// Returns the null image for the empty text. Throws Failure, with a Japanese message that names
// the file and says what is wrong and what to do, when the path names nothing, a folder or
// anything but a regular file; when the file cannot be read, is empty, or is larger than
// kMaxFileBytes; when it is no picture of the formats above (Windows metafiles and enhanced
// metafiles are recognised and named as formats the preview does not show); when its data is
// damaged or ends early; when the picture it declares exceeds kMaxSide or kMaxPixels; and when a
// JPEG holds more than kMaxScans scans; the last two are checked before any pixel is decoded.
// Throws std::bad_alloc only when memory runs out below those limits. Safe to call from any
// thread.
QImage loadPicture(const QString& path, const PictureRequest& request = {});

} // namespace fumikura
