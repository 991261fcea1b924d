#pragma once

// What a photo carries besides its pixels, read and written with Exiv2: the Exif and XMP blocks,
// the position they may hold, and the orientation. Used by the shrinking and by the fuzz target;
// the window layer needs only PhotoShrink.h.

#include "JpegSegments.h"
#include "PhotoShrink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <optional>

namespace fumikura {

// Prepares Exiv2 once for use from several threads: its XMP toolkit under a lock, and its
// warnings on standard error silenced (a damaged file is an outcome here, not a log line).
void prepareExiv2();

struct PhotoMetadata {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    // Across every block the file holds, not only the ones kept in `exif` and `xmp`.
    LocationInFile location = LocationInFile::Absent;
    // The Exif orientation, 1 to 8 (1 where it is missing or out of range).
    int orientation = 1;
};

// A GPS position: any tag of the GPS IFD, the pointer to it, or any tag whose name holds "GPS"
// (some maker notes keep one); in XMP, any property whose path holds "GPS".
bool hasLocation(const Exiv2::ExifData& exif);
bool hasLocation(const Exiv2::XmpData& xmp);
void removeLocation(Exiv2::ExifData& exif);
void removeLocation(Exiv2::XmpData& xmp);

// Decodes a TIFF structure (an Exif block without its "Exif\0\0" header) into `into`, and its
// orientation and position. False, leaving `into.exif` empty, when it cannot be read.
bool decodeExif(QByteArrayView tiff, PhotoMetadata& into);
// Decodes an XMP packet into `into`, and its position. False when it cannot be read.
bool decodeXmp(QByteArrayView packet, PhotoMetadata& into);

// The metadata of a JPEG laid out as `layout` says: its first Exif and XMP segments; the position
// from every Exif, XMP and extended XMP segment, and from the JPEGs appended after it (the
// further pictures of a multi-picture file). Unknown where a block that could hold one cannot be
// read.
PhotoMetadata readJpegMetadata(QByteArrayView jpeg, const JpegLayout& layout);
// The metadata of a PNG (its eXIf chunk, its XMP and the Exif that older writers keep in a text
// chunk), read by Exiv2's PNG reader only: Unknown position when it cannot be read.
PhotoMetadata readPngMetadata(QByteArrayView png);
// `png` rewritten by Exiv2 without its position; every chunk but the metadata ones, the picture
// data among them, copied as it is. Empty when it cannot be rewritten.
std::optional<QByteArray> pngWithoutLocation(QByteArrayView png);

// `jpeg` without its position: every Exif and XMP segment that holds one rewritten without it (or
// left out where it cannot be read or rewritten), extended XMP that mentions GPS left out, and the
// appended pictures left out with their index (the APP2 "MPF" segment) when any of them may hold
// one. The start-of-image marker, every other segment, the scans and the end-of-image marker are
// kept byte for byte. Empty when nothing needs removing.
std::optional<QByteArray> jpegWithoutLocation(QByteArrayView jpeg, const JpegLayout& layout);

// `made`, a JPEG just written (a start-of-image marker, maybe a JFIF segment, then the rest), with
// the metadata of `source` put after its JFIF segment: Exif (the main image's tags, the Exif and
// interoperability tags, the GPS tags where `keepLocation`; no thumbnail, no maker note, no tags
// that describe the old picture's storage; orientation 1, colour space sRGB, the pixel size
// `size`) and XMP (less its position unless kept, its orientation 1, its thumbnails and pointer to
// extended XMP). Tags that do not fit in one segment are left out, the most important kept.
QByteArray withMetadata(QByteArrayView made, const PhotoMetadata& source, QSize size,
                        bool keepLocation);

} // namespace fumikura
