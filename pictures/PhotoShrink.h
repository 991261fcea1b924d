#pragma once

// Making a photo ready to go with a mail: shrunk to a chosen long side, turned upright, written as
// a JPEG that carries its date and camera but not the position where it was taken. The window
// layer needs only this header (and PhotoKind.h for the kind).
//
// Meant to run off the UI thread, one photo at a time: a 12-megapixel photo takes a few tenths of
// a second and up to about 60 MB besides its own bytes (the JPEG decoder scales while it decodes;
// PNG and HEIC are decoded whole). Nothing here touches the user's file but to read it.

#include "JpegCodec.h"
#include "PhotoKind.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

class QIODevice;

namespace fumikura {

// The long sides, in pixels, that the attachment row offers for a photo.
namespace photoSize {
inline constexpr int kSmall = 1280;  // 小
inline constexpr int kMedium = 1600; // 中
inline constexpr int kLarge = 2048;  // 大
inline constexpr int kOriginal = 0;  // 元のまま: the photo keeps its size
} // namespace photoSize

// How a photo is to go with a mail.
struct ShrinkOptions {
    // The long side of the picture sent, in pixels; kOriginal (0) keeps the photo's own size. A
    // photo whose long side is already no longer is never made larger.
    int longSide = photoSize::kMedium;
    // Keep the GPS position the camera wrote. By default it is left out.
    bool keepLocation = false;
    // The JPEG quality of a picture re-encoded (1 to 100).
    int quality = 85;
};

// Whether a file carries a GPS position: any GPS tag in its Exif, or an XMP property whose name
// holds "GPS" (such as exif:GPSLatitude).
enum class LocationInFile {
    Absent,
    Present,
    Unknown, // the file or its metadata could not be read: it may carry one
};

// Why a photo could not be shrunk (or was not looked into).
enum class PhotoProblem {
    None,
    NotAPhoto,    // not JPEG, PNG or HEIC
    Damaged,      // its data cannot be decoded
    Truncated,    // its data ends before the picture does
    TooLarge,     // it declares a picture past photoLimits (a decompression bomb, or just huge)
    TooManyScans, // a JPEG with more scans than photoLimits::kMaxScans
    NoDecoder,    // a HEIF coding this build of libheif cannot decode
};

// What a photo's headers and metadata say, read without decoding a pixel: cheap enough to call
// for every file as it is added to the mail.
struct PhotoFacts {
    PhotoKind kind = PhotoKind::Other;
    // The picture's size as it is seen, upright (a quarter-turn orientation swaps the sides);
    // invalid when the headers cannot be read.
    QSize pixelSize;
    // The Exif orientation, 1 to 8 (1 where missing; HEIF: always 1, its own turn is already in
    // pixelSize).
    int orientation = 1;
    LocationInFile location = LocationInFile::Unknown;
    // NotAPhoto, Damaged, TooLarge or TooManyScans where the headers already tell; a photo can
    // still fail to decode where this is None.
    PhotoProblem problem = PhotoProblem::None;
};

PhotoFacts inspectPhoto(QByteArrayView bytes);

// The size a picture of `upright` pixels is sent at for `longSide`: fitted so that its long side
// is `longSide`, proportions kept, never larger than it is; `upright` itself for kOriginal.
QSize shrunkPixelSize(QSize upright, int longSide);

enum class ShrinkOutcome {
    // A JPEG was written to the output: the photo shrunk (`shrunk`), or the original's picture
    // data byte for byte with only its metadata segments rewritten to leave the position out.
    Written,
    // The user's file goes as it is; nothing was written. Either nothing needed doing (small
    // enough, no position to remove, or HEIC kept at its own size with its position), or it
    // could not be shrunk: then `problem` and `note` say why.
    SendOriginal,
    // The file could not be read at all (gone, a folder, no permission, past the size limit):
    // nothing can be sent. `note` says why and what to do.
    Unreadable,
    // Writing to the output failed; `note` says so. The output may hold some of the JPEG.
    OutputFailed,
    // Given up on request; nothing was written.
    Cancelled,
};

struct ShrinkResult {
    ShrinkOutcome outcome = ShrinkOutcome::Cancelled;
    PhotoKind kind = PhotoKind::Other;
    // Why it was not shrunk as asked (Written with !shrunk, or SendOriginal); None otherwise.
    PhotoProblem problem = PhotoProblem::None;
    // The name to attach it under: re-encoded, the original's name with ".jpg" for its
    // extension ("IMG_0001.HEIC" gives "IMG_0001.jpg"); otherwise the original's name.
    QString fileName;
    // The picture's size as sent, upright; for SendOriginal as the headers declare it (invalid
    // where they cannot be read).
    QSize pixelSize;
    // The bytes that go: those written, or the original's size.
    qint64 byteSize = 0;
    // Written: decoded and re-encoded (true), or the original's picture data kept (false).
    bool shrunk = false;
    // What the original carries, and what goes with the mail.
    LocationInFile locationInOriginal = LocationInFile::Unknown;
    LocationInFile locationSent = LocationInFile::Unknown;
    // For the user, in Japanese, naming the file, where something did not go as asked: why it
    // could not be shrunk and that it goes as it is, whether a position goes with it; why it
    // cannot be sent at all. Empty otherwise.
    QString note;
};

// Makes the photo `bytes` (a whole file, named `fileName` in the result and the notes) ready to
// attach, writing what is to be sent to `out` (open for writing: a temporary file, a buffer).
//
// JPEG, PNG and HEIC are checked from their headers against photoLimits before any pixel is
// decoded, then decoded at about the size needed (a JPEG's decoder scales by eighths as it
// decodes), scaled down smoothly so that the long side is options.longSide, turned upright by the
// Exif orientation (HEIC: by its own transformations), flattened onto white where transparent,
// converted to sRGB and written as a baseline JPEG of options.quality. It carries the original's
// Exif and XMP with orientation 1, the new pixel size, colour space sRGB, no thumbnail and no
// maker note, and without the position unless options.keepLocation.
//
// What is not shrunk (already small enough, kOriginal, or it cannot be decoded) goes as it is,
// unless a position is to be left out: a JPEG then has only its Exif and XMP segments rewritten
// (its scans are copied byte for byte), a PNG its metadata chunks (by Exiv2), and a HEIC is
// re-encoded as a JPEG at its own size. HEIC is always sent as JPEG when a size is chosen, as
// many readers cannot show it.
//
// `cancelled` (may be empty) is asked between the steps and between scanlines of the JPEG codec;
// libheif's decode of a HEIC cannot be stopped inside. Nothing is written before the last step,
// so a cancelled or failed shrink leaves `out` untouched. Never throws but std::bad_alloc. Safe to
// call from several threads at once.
ShrinkResult shrinkPhotoData(QByteArrayView bytes, const QString& fileName,
                             const ShrinkOptions& options, QIODevice& out,
                             const CancelCheck& cancelled = {});

// The same for the file at `path`, read whole (only a regular file, at most
// photoLimits::kMaxFileBytes) and never written; the result names it by the file name the path
// ends in.
ShrinkResult shrinkPhoto(const QString& path, const ShrinkOptions& options, QIODevice& out,
                         const CancelCheck& cancelled = {});

} // namespace fumikura
