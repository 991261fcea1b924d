#pragma once

// Picture files made at run time for the tests: Qt's writers where Qt writes the format, and by
// hand, byte by byte, where it does not (GIF, run-length encoded bitmaps, cursors, metafiles).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace fumikura::testing {

// A smooth picture whose colour tells where a pixel lies: red grows to the right, green
// downwards, blue stays at 128. Smooth, so that the lossy formats keep it within a few levels.
QImage testPicture(int width, int height);
// The colour testPicture(width, height) has at (x, y).
QColor testColour(int width, int height, int x, int y);

// `picture` in a format Qt writes ("bmp", "png", "jpeg", "webp", "tiff", "ico"), at the best
// quality.
QByteArray encoded(const QImage& picture, const char* format);

// A progressive JPEG of `picture` at quality 90, as Qt writes it: libjpeg's standard
// progression, 10 scans for a colour picture.
QByteArray progressiveJpeg(const QImage& picture);
// `jpeg` with its last scan (the start-of-scan segment and its data) written `times` more times
// before its end-of-image marker: each copy makes the decoder pass over the whole picture again.
QByteArray withLastScanRepeated(const QByteArray& jpeg, int times);
// `jpeg` with an Exif segment right after its start-of-image marker, whose only tag is the
// orientation (1 to 8; 6: the camera was turned a quarter to the right, so the picture is to be
// turned a quarter clockwise to stand upright).
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation);

// A GIF of testPicture's size whose pixels are the four colours of `gifPalette`, in stripes:
// index (x / 4 + y / 4) % 4. Encoded with 8-bit LZW codes and a clear code every 100 pixels, so
// that no code grows wider. `screenWidth`/`screenHeight` 0 take the picture's size.
QByteArray gifFile(int width, int height, int screenWidth = 0, int screenHeight = 0);
QColor gifColour(int x, int y);

// An 8-bit bitmap, run-length encoded (RLE8), with the same stripes as gifFile: each row starts
// with an absolute run of four pixels and goes on in encoded runs; rows end with end-of-line
// records, the data with an end-of-bitmap record.
QByteArray rle8BitmapFile(int width, int height);

// A cursor file of `picture`, with its hot spot at (1, 2).
QByteArray cursorFile(const QImage& picture);

// Metafile headers: a placeable Windows metafile, a plain one, and an enhanced metafile, each with
// a few records of a filled rectangle.
QByteArray placeableMetafile();
QByteArray plainMetafile();
QByteArray enhancedMetafile();

// A real PNG whose header declares `width` × `height` (with a correct checksum) while its data
// holds a tiny picture: a decompression bomb's header.
QByteArray pngDeclaring(quint32 width, quint32 height);

// Writes `bytes` to `path`; throws when that fails.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace fumikura::testing
