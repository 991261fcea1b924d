#include "PictureFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <stdexcept>

namespace fumikura::testing {
namespace {

void put16(QByteArray& b, quint16 v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

void put32(QByteArray& b, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

const QRgb kStripes[4] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

int stripe(int x, int y) {
    return (x / 4 + y / 4) % 4;
}

quint32 crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QColor testColour(int width, int height, int x, int y) {
    return QColor(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 128);
}

QImage testPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = testColour(width, height, x, y).rgb();
    }
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    if (!writer.write(picture))
        throw std::runtime_error("cannot write " + std::string(format) + ": " +
                                 writer.errorString().toStdString());
    return bytes;
}

QByteArray progressiveJpeg(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture))
        throw std::runtime_error("cannot write a progressive JPEG: " +
                                 writer.errorString().toStdString());
    return bytes;
}

QByteArray withLastScanRepeated(const QByteArray& jpeg, int times) {
    // Entropy-coded data never holds FF DA (an FF in it is followed by 00 or a restart marker),
    // and the file ends with FF D9.
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    if (lastScan < 0 || !jpeg.endsWith("\xFF\xD9"))
        throw std::runtime_error("not a whole JPEG with a scan");
    const QByteArray scan = jpeg.sliced(lastScan, jpeg.size() - 2 - lastScan);
    return jpeg.chopped(2) + scan.repeated(times) + "\xFF\xD9";
}

QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
    // Exif: a big-endian TIFF header, then the first directory with one entry, the orientation
    // (tag 0112, type SHORT, one value, held in the entry itself), and no next directory.
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    exif.append("\0\x01", 2);                   // one entry
    exif.append("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, count 1
    exif.append(char(orientation >> 8));
    exif.append(char(orientation & 0xFF));
    exif.append("\0\0", 2);     // the rest of the value field
    exif.append("\0\0\0\0", 4); // no next directory
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xFF));
    segment.append(exif);
    return jpeg.left(2) + segment + jpeg.sliced(2);
}

QColor gifColour(int x, int y) {
    return QColor(kStripes[stripe(x, y)]);
}

QByteArray gifFile(int width, int height, int screenWidth, int screenHeight) {
    QByteArray b("GIF89a");
    put16(b, quint16(screenWidth ? screenWidth : width));
    put16(b, quint16(screenHeight ? screenHeight : height));
    b.append(char(0xF6)); // a global colour table of 128 entries, 8 bits of colour resolution
    b.append(char(0));
    b.append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QRgb rgb = i < 4 ? kStripes[i] : qRgb(0, 0, 0);
        b.append(char(qRed(rgb)));
        b.append(char(qGreen(rgb)));
        b.append(char(qBlue(rgb)));
    }
    b.append(char(0x2C)); // image descriptor at 0, 0, no local colour table
    put16(b, 0);
    put16(b, 0);
    put16(b, quint16(width));
    put16(b, quint16(height));
    b.append(char(0));
    b.append(char(7)); // LZW minimum code size 7: codes of 8 bits, clear 128, end 129
    QByteArray codes;
    for (int i = 0; i < width * height; ++i) {
        if (i % 100 == 0)
            codes.append(char(128));
        codes.append(char(stripe(i % width, i / width)));
    }
    codes.append(char(129));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        b.append(char(block.size()));
        b.append(block);
    }
    b.append(char(0));
    b.append(char(0x3B));
    return b;
}

QByteArray rle8BitmapFile(int width, int height) {
    QByteArray data;
    for (int y = height - 1; y >= 0; --y) { // bottom-up
        int x = 0;
        data.append(char(0));
        data.append(char(4));
        for (; x < 4; ++x)
            data.append(char(stripe(x, y)));
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && stripe(x + run, y) == stripe(x, y))
                ++run;
            data.append(char(run));
            data.append(char(stripe(x, y)));
            x += run;
        }
        data.append(char(0));
        data.append(char(0));
    }
    data.append(char(0));
    data.append(char(1));

    const quint32 offset = 14 + 40 + 4 * 4;
    QByteArray b("BM");
    put32(b, offset + quint32(data.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, quint32(width));
    put32(b, quint32(height));
    put16(b, 1);
    put16(b, 8);
    put32(b, 1); // BI_RLE8
    put32(b, quint32(data.size()));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 4);
    put32(b, 0);
    for (QRgb rgb : kStripes) {
        b.append(char(qBlue(rgb)));
        b.append(char(qGreen(rgb)));
        b.append(char(qRed(rgb)));
        b.append(char(0));
    }
    return b + data;
}

QByteArray cursorFile(const QImage& picture) {
    QByteArray b = encoded(picture, "ico");
    qToLittleEndian<quint16>(2, b.data() + 2);  // type: cursor
    qToLittleEndian<quint16>(1, b.data() + 10); // hot spot x, where an icon keeps its planes
    qToLittleEndian<quint16>(2, b.data() + 12); // hot spot y, where an icon keeps its bit count
    return b;
}

namespace {

// The records of a small plain metafile: a header, a rectangle, the end record.
QByteArray metafileRecords() {
    QByteArray records;
    // META_RECTANGLE: size in words, function 0x041B, bottom, right, top, left.
    put32(records, 7);
    put16(records, 0x041B);
    for (quint16 v : {100, 100, 0, 0})
        put16(records, v);
    put32(records, 3); // META_EOF
    put16(records, 0);
    QByteArray b;
    put16(b, 1);      // memory metafile
    put16(b, 9);      // header words
    put16(b, 0x0300); // version 3.0
    put32(b, quint32(9 + records.size() / 2));
    put16(b, 0);
    put32(b, 7);
    put16(b, 0);
    return b + records;
}

} // namespace

QByteArray placeableMetafile() {
    QByteArray b;
    put32(b, 0x9AC6CDD7);
    put16(b, 0);
    for (quint16 v : {0, 0, 100, 100})
        put16(b, v);
    put16(b, 1440);
    put32(b, 0);
    put16(b, 0); // checksum, not checked by the reader
    return b + metafileRecords();
}

QByteArray plainMetafile() {
    return metafileRecords();
}

QByteArray enhancedMetafile() {
    QByteArray b;
    put32(b, 1);  // EMR_HEADER
    put32(b, 88); // record size
    for (int i = 0; i < 8; ++i)
        put32(b, 100 * (i % 2)); // bounds and frame
    put32(b, 0x464D4520);        // " EMF"
    put32(b, 0x00010000);        // version
    put32(b, 108);               // file size
    put32(b, 2);                 // records
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (quint32 v : {1024u, 768u, 320u, 240u})
        put32(b, v);
    put32(b, 14); // EMR_EOF
    put32(b, 20);
    put32(b, 0);
    put32(b, 0);
    put32(b, 20);
    return b;
}

QByteArray pngDeclaring(quint32 width, quint32 height) {
    QByteArray b = encoded(testPicture(4, 4), "png");
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    qToBigEndian(width, b.data() + 16);
    qToBigEndian(height, b.data() + 20);
    qToBigEndian(crc32(QByteArrayView(b).sliced(12, 17)), b.data() + 29);
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace fumikura::testing
