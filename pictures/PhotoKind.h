#pragma once

#include "PictureLimits.h"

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

// What a photo file may declare before the shrinking decodes any pixel of it: the preview's
// bounds, so that a file the preview refuses is refused here too, and a few bytes that declare a
// picture of gigabytes are judged from their headers.
namespace photoLimits = pictureLimits;

// Whether a picture of `size` (as its headers declare it) is past photoLimits.
bool pastPhotoLimits(QSize size);

} // namespace fumikura
