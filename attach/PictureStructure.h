#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace fumikura {

// The kinds of picture file the preview knows, told apart by their first bytes, never by the
// file's name.
enum class PictureFormat {
    Unknown,
    Bitmap,           // Windows bitmap, "BM"; uncompressed or run-length encoded
    Icon,             // Windows icon
    Cursor,           // Windows cursor (an icon file with hot spots)
    Gif,              // GIF 87a and 89a
    Jpeg,             // JPEG (JFIF, Exif)
    Png,              // PNG
    WebP,             // WebP in its RIFF container
    Tiff,             // TIFF, either byte order
    Metafile,         // Windows metafile, plain or placeable: recognised, not shown
    EnhancedMetafile, // enhanced metafile: recognised, not shown
};

// The format whose signature `head` starts with; Unknown for anything else. Looks at most at the
// first 44 bytes.
PictureFormat sniffPictureFormat(QByteArrayView head);

// Qt's name of the image reader for `format` ("bmp", "ico", "cur", "gif", "jpeg", "png", "webp",
// "tiff"); empty for Unknown and for the two metafile formats.
QByteArray readerFormatName(PictureFormat format);

// How the preview names `format` to the user, in Japanese ("JPEG", "アイコン（ICO）").
QString displayName(PictureFormat format);

// What a picture file's own headers say, read before any pixel is decoded.
struct PictureStructure {
    // The size the headers declare, in pixels; 0 where the format's headers are left to Qt's
    // reader (PNG, WebP, TIFF). For a GIF, the larger of the logical screen and the first frame's
    // extent; for an icon or cursor, the largest of its images.
    qint64 declaredWidth = 0;
    qint64 declaredHeight = 0;
    // The headers hold values no writer produces (a bitmap of width 0, an icon of no images).
    bool damaged = false;
    // The data ends before the first picture's data does. Qt's bitmap, JPEG and GIF readers would
    // show such a file with its missing part filled in, so the preview tells the user instead.
    bool truncated = false;
    // For a JPEG, the start-of-scan segments before its end-of-image marker. Each scan of a
    // progressive JPEG makes the decoder pass over every block of the picture again, however few
    // bytes the scan holds, so this count bounds the work a few bytes can ask for.
    qint64 scans = 0;
};

// Walks the headers of `bytes`, a whole file of `format`. Never reads outside `bytes`, whatever
// the headers claim.
PictureStructure inspectPicture(PictureFormat format, QByteArrayView bytes);

} // namespace fumikura
