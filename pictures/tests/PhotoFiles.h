#pragma once

// Real photo files made at run time for the tests: the pictures written by Qt (JPEG, PNG) and by
// libheif's encoder (HEIC), their Exif and XMP written by Exiv2, as a camera or a phone would.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <libheif/heif.h>

namespace fumikura::testing {

// What the tests' camera writes.
inline constexpr const char* kMake = "Fumikura Test Camera";
inline constexpr const char* kModel = "FT-12";
inline constexpr const char* kDateTaken = "2024:05:03 10:15:42";

// Four quadrants of clearly different colours (top left red, top right green, bottom left blue,
// bottom right yellow), so that a picture's turn and mirror show after lossy coding and scaling.
QImage quadrants(int width, int height);
QColor quadrantColour(int quadrant); // 0 top left, 1 top right, 2 bottom left, 3 bottom right
// The quadrant whose colour `colour` is nearest, or -1 when it is near none.
int quadrantOf(QColor colour);
// The quadrant seen at the centre of each quarter of `image`, in the order above.
std::array<int, 4> quadrantsSeen(const QImage& image);

// The picture stored so that a reader that turns it by Exif orientation `orientation` (1 to 8)
// shows `upright`: the pixels moved by the orientation's inverse, written out point by point.
QImage storedFor(const QImage& upright, int orientation);

// A camera's Exif: make, model, date taken, orientation; with a GPS position (Tokyo) where asked.
Exiv2::ExifData cameraExif(int orientation, bool withGps);
// `exif` encoded as a TIFF structure, as it sits in a HEIF file's Exif block after its offset.
QByteArray tiffOf(const Exiv2::ExifData& exif);

// `picture` as Qt writes it ("jpeg" at quality 92, or "png"); progressive where asked.
QByteArray written(const QImage& picture, const char* format, bool progressive = false);
// `file` (JPEG or PNG) with its Exif replaced by `exif`, written by Exiv2.
QByteArray withExif(const QByteArray& file, const Exiv2::ExifData& exif);
// `file` with an XMP packet holding exif:GPSLatitude and exif:GPSLongitude, written by Exiv2.
QByteArray withXmpLocation(const QByteArray& file);

// The Exif Exiv2 reads from `file` (any format it knows); empty when it reads none.
Exiv2::ExifData exifOf(const QByteArray& file);
Exiv2::XmpData xmpOf(const QByteArray& file);
// The Exif keys of the GPS group and any other key naming GPS, in Exif and XMP.
int gpsKeys(const QByteArray& file);
std::string exifValue(const Exiv2::ExifData& exif, const char* key);

// `picture` as a HEIC written by libheif's HEVC encoder, with `exifTiff` as its Exif block when
// not empty, turned by `orientation` through its own irot/imir boxes; with a thumbnail of
// `thumbnail` where that is not null.
QByteArray heicOf(const QImage& picture, const QByteArray& exifTiff = {},
                  heif_orientation orientation = heif_orientation_normal,
                  const QImage& thumbnail = {});

// The bytes from the first start-of-scan marker on: a JPEG's picture data.
QByteArray scanData(const QByteArray& jpeg);

} // namespace fumikura::testing
