#include "PictureStructure.h"

#include <QtEndian>
#include <QtNumeric>
#include <algorithm>
#include <cstring>

namespace fumikura {
namespace {

// Bounds-checked little- and big-endian reads over the file's bytes: every walk below asks
// has(pos, n) before it reads, so a header that points past the end never leads outside.
class Bytes {
public:
    explicit Bytes(QByteArrayView bytes) : data_(bytes) {}

    qint64 size() const { return data_.size(); }
    bool has(qint64 pos, qint64 count) const {
        return pos >= 0 && count >= 0 && pos <= size() && count <= size() - pos;
    }
    quint8 u8(qint64 pos) const { return quint8(data_[pos]); }
    quint16 u16le(qint64 pos) const { return qFromLittleEndian<quint16>(at(pos)); }
    quint32 u32le(qint64 pos) const { return qFromLittleEndian<quint32>(at(pos)); }
    qint32 i32le(qint64 pos) const { return qFromLittleEndian<qint32>(at(pos)); }
    quint16 u16be(qint64 pos) const { return qFromBigEndian<quint16>(at(pos)); }
    quint32 u32be(qint64 pos) const { return qFromBigEndian<quint32>(at(pos)); }
    bool startsWith(qint64 pos, QByteArrayView text) const {
        return has(pos, text.size()) && data_.sliced(pos, text.size()) == text;
    }
    // The position of the next byte `value` at or after `pos`, or -1.
    qint64 find(qint64 pos, char value) const {
        if (pos >= size())
            return -1;
        const void* hit = std::memchr(data_.data() + pos, value, size_t(size() - pos));
        return hit ? static_cast<const char*>(hit) - data_.data() : -1;
    }

private:
    const void* at(qint64 pos) const { return data_.data() + pos; }
    QByteArrayView data_;
};

constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);

PictureStructure declared(qint64 width, qint64 height) {
    PictureStructure s;
    s.declaredWidth = width;
    s.declaredHeight = height;
    return s;
}

PictureStructure truncatedFile() {
    PictureStructure s;
    s.truncated = true;
    return s;
}

PictureStructure damagedFile() {
    PictureStructure s;
    s.damaged = true;
    return s;
}

// Run-length encoded bitmap data (4 or 8 bits a pixel) ends with an end-of-bitmap record, or
// once its end-of-line and delta records have moved past the last row.
bool rleComplete(const Bytes& b, qint64 pos, qint64 rows, bool fourBit) {
    qint64 row = 0;
    while (b.has(pos, 2)) {
        const quint8 count = b.u8(pos), value = b.u8(pos + 1);
        pos += 2;
        if (count > 0)
            continue; // an encoded run
        if (value == 0) {
            if (++row >= rows)
                return true;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (!b.has(pos, 2))
                return false;
            row += b.u8(pos + 1);
            pos += 2;
            if (row >= rows)
                return true;
        } else {
            // An absolute run of `value` pixels, padded to a whole 16-bit word.
            qint64 bytes = fourBit ? (value + 1) / 2 : value;
            bytes += bytes & 1;
            if (!b.has(pos, bytes))
                return false;
            pos += bytes;
        }
    }
    return false;
}

PictureStructure inspectBitmap(const Bytes& b) {
    // File header (14 bytes), then an information header whose own first field is its size: 12
    // bytes for the old OS/2 form with 16-bit sizes, 16 to 124 bytes for the later forms.
    if (!b.has(0, 18))
        return truncatedFile();
    const quint32 dataOffset = b.u32le(10);
    const quint32 infoSize = b.u32le(14);
    qint64 width = 0, height = 0;
    quint16 bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        if (!b.has(14, 12))
            return truncatedFile();
        width = b.u16le(18);
        height = b.u16le(20);
        bitsPerPixel = b.u16le(24);
    } else if (infoSize >= 16 && infoSize <= 1024) {
        if (!b.has(14, infoSize))
            return truncatedFile();
        width = b.i32le(18);
        height = b.i32le(22);
        bitsPerPixel = b.u16le(28);
        if (infoSize >= 20)
            compression = b.u32le(30);
    } else {
        return damagedFile();
    }
    // A negative height stores the rows top-down.
    height = height < 0 ? -height : height;
    if (width <= 0 || height == 0)
        return damagedFile();
    PictureStructure s = declared(width, height);

    constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
            bitsPerPixel != 24 && bitsPerPixel != 32)
            return damagedFile();
        // Each row is padded to whole 32-bit words.
        const quint64 stride = (quint64(width) * bitsPerPixel + 31) / 32 * 4;
        quint64 pixelBytes = 0, end = 0;
        if (qMulOverflow(stride, quint64(height), &pixelBytes) ||
            qAddOverflow(pixelBytes, quint64(dataOffset), &end) || end > quint64(b.size()))
            s.truncated = true;
    } else if (compression == kRle8 || compression == kRle4) {
        s.truncated = !rleComplete(b, dataOffset, height, compression == kRle4);
    }
    // Other compressions (JPEG or PNG inside a bitmap) are left to Qt's reader, which refuses them.
    return s;
}

// The size an icon's image declares in its own header: a PNG's, or a bitmap's, whose height
// counts the colour rows and the mask rows together.
void iconImageSize(const Bytes& b, qint64 pos, PictureStructure& s) {
    qint64 width = 0, height = 0;
    if (b.startsWith(pos, kPngSignature)) {
        if (!b.has(pos, 24))
            return;
        width = b.u32be(pos + 16);
        height = b.u32be(pos + 20);
    } else if (b.has(pos, 12)) {
        width = b.i32le(pos + 4);
        height = b.i32le(pos + 8);
        height = (height < 0 ? -height : height) / 2;
    }
    s.declaredWidth = std::max(s.declaredWidth, width);
    s.declaredHeight = std::max(s.declaredHeight, height);
}

PictureStructure inspectIcon(const Bytes& b) {
    // Header (6 bytes), a directory of 16-byte entries, then the images the entries point at.
    if (!b.has(0, 6))
        return truncatedFile();
    const quint16 count = b.u16le(4);
    if (count == 0)
        return damagedFile();
    if (!b.has(6, qint64(count) * 16))
        return truncatedFile();
    PictureStructure s;
    for (quint16 i = 0; i < count; ++i) {
        const qint64 entry = 6 + qint64(i) * 16;
        // 0 in the one-byte sizes means 256.
        const qint64 width = b.u8(entry) ? b.u8(entry) : 256;
        const qint64 height = b.u8(entry + 1) ? b.u8(entry + 1) : 256;
        s.declaredWidth = std::max(s.declaredWidth, width);
        s.declaredHeight = std::max(s.declaredHeight, height);
        const quint32 length = b.u32le(entry + 8), offset = b.u32le(entry + 12);
        if (!b.has(offset, length)) {
            s.truncated = true;
            continue;
        }
        iconImageSize(b, offset, s);
    }
    return s;
}

// Skips a chain of GIF data sub-blocks (a length byte, that many bytes; a zero length ends the
// chain). Returns the position after the chain, or -1 when the file ends inside it.
qint64 skipSubBlocks(const Bytes& b, qint64 pos) {
    while (b.has(pos, 1)) {
        const quint8 length = b.u8(pos++);
        if (length == 0)
            return pos;
        if (!b.has(pos, length))
            return -1;
        pos += length;
    }
    return -1;
}

PictureStructure inspectGif(const Bytes& b) {
    // Header and logical screen descriptor (13 bytes), the global colour table, then extension
    // and image blocks. Only the first image is shown, so the walk ends with its data.
    if (!b.has(0, 13))
        return truncatedFile();
    PictureStructure s = declared(b.u16le(6), b.u16le(8));
    qint64 pos = 13;
    const quint8 screenFlags = b.u8(10);
    if (screenFlags & 0x80)
        pos += 3 * (qint64(2) << (screenFlags & 7));
    for (;;) {
        if (!b.has(pos, 1)) {
            s.truncated = true;
            return s;
        }
        const quint8 introducer = b.u8(pos);
        if (introducer == 0x21) { // extension: label, then sub-blocks
            pos = skipSubBlocks(b, pos + 2);
        } else if (introducer == 0x2C) { // image: descriptor, local colour table, LZW data
            if (!b.has(pos, 10)) {
                s.truncated = true;
                return s;
            }
            s.declaredWidth =
                std::max<qint64>(s.declaredWidth, b.u16le(pos + 1) + b.u16le(pos + 5));
            s.declaredHeight =
                std::max<qint64>(s.declaredHeight, b.u16le(pos + 3) + b.u16le(pos + 7));
            const quint8 imageFlags = b.u8(pos + 9);
            pos += 10;
            if (imageFlags & 0x80)
                pos += 3 * (qint64(2) << (imageFlags & 7));
            pos = skipSubBlocks(b, pos + 1); // after the LZW minimum code size
            s.truncated = pos < 0;
            return s;
        } else {
            // The trailer, or a byte no block starts with, before any image.
            s.damaged = true;
            return s;
        }
        if (pos < 0) {
            s.truncated = true;
            return s;
        }
    }
}

bool isStartOfFrame(quint8 marker) {
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureStructure inspectJpeg(const Bytes& b) {
    // Marker segments after the start-of-image marker, each with its length; after each
    // start-of-scan, entropy-coded data in which 0xFF is always followed by 0x00 (a stuffed byte)
    // or a restart marker, until the next marker. The image ends with the end-of-image marker.
    PictureStructure s;
    qint64 pos = 2;
    for (;;) {
        pos = b.find(pos, char(0xFF));
        if (pos < 0)
            break;
        while (b.has(pos, 1) && b.u8(pos) == 0xFF) // fill bytes
            ++pos;
        if (!b.has(pos, 1))
            break;
        const quint8 marker = b.u8(pos++);
        if (marker == 0xD9) { // end of image
            if (s.scans == 0)
                s.damaged = true;
            return s;
        }
        // Markers without a segment; and FF 00, which is no marker outside a scan: decoders pass
        // over it as over any stray byte between segments.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (!b.has(pos, 2))
            break;
        const quint16 length = b.u16be(pos);
        if (length < 2) {
            s.damaged = true;
            return s;
        }
        if (!b.has(pos, length))
            break;
        if (isStartOfFrame(marker) && length >= 7 && s.declaredWidth == 0) {
            s.declaredHeight = b.u16be(pos + 3);
            s.declaredWidth = b.u16be(pos + 5);
        }
        pos += length;
        if (marker == 0xDA) { // start of scan: skip its entropy-coded data
            ++s.scans;
            for (;;) {
                pos = b.find(pos, char(0xFF));
                if (pos < 0 || !b.has(pos, 2))
                    break;
                const quint8 next = b.u8(pos + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                    pos += next == 0xFF ? 1 : 2;
                    continue;
                }
                break; // a marker: the scan is over
            }
            if (pos < 0 || !b.has(pos, 2))
                break;
        }
    }
    s.truncated = true;
    return s;
}

} // namespace

PictureFormat sniffPictureFormat(QByteArrayView head) {
    const Bytes b(head);
    if (b.startsWith(0, "BM"))
        return PictureFormat::Bitmap;
    if (b.has(0, 6) && b.u16le(0) == 0 && b.u16le(4) > 0) {
        if (b.u16le(2) == 1)
            return PictureFormat::Icon;
        if (b.u16le(2) == 2)
            return PictureFormat::Cursor;
    }
    if (b.startsWith(0, "GIF87a") || b.startsWith(0, "GIF89a"))
        return PictureFormat::Gif;
    if (b.startsWith(0, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (b.startsWith(0, kPngSignature))
        return PictureFormat::Png;
    if (b.startsWith(0, "RIFF") && b.startsWith(8, "WEBP"))
        return PictureFormat::WebP;
    if (b.startsWith(0, QByteArrayView("II*\0", 4)) ||
        b.startsWith(0, QByteArrayView("MM\0*", 4)) ||
        b.startsWith(0, QByteArrayView("II+\0", 4)) || b.startsWith(0, QByteArrayView("MM\0+", 4)))
        return PictureFormat::Tiff;
    // A placeable metafile starts with its key; a plain one with its header: type 1 (memory) or 2
    // (disk), a header of 9 words, version 1.0 or 3.0.
    if (b.startsWith(0, "\xD7\xCD\xC6\x9A"))
        return PictureFormat::Metafile;
    if (b.has(0, 6) && (b.u16le(0) == 1 || b.u16le(0) == 2) && b.u16le(2) == 9 &&
        (b.u16le(4) == 0x0100 || b.u16le(4) == 0x0300))
        return PictureFormat::Metafile;
    // An enhanced metafile starts with its header record (type 1), signed " EMF" at offset 40.
    if (b.has(0, 44) && b.u32le(0) == 1 && b.startsWith(40, " EMF"))
        return PictureFormat::EnhancedMetafile;
    return PictureFormat::Unknown;
}

QByteArray readerFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bitmap:
        return "bmp";
    case PictureFormat::Icon:
        return "ico";
    case PictureFormat::Cursor:
        return "cur";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::WebP:
        return "webp";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Unknown:
    case PictureFormat::Metafile:
    case PictureFormat::EnhancedMetafile:
        break;
    }
    return {};
}

QString displayName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bitmap:
        return QStringLiteral("BMP");
    case PictureFormat::Icon:
        return QStringLiteral("アイコン（ICO）");
    case PictureFormat::Cursor:
        return QStringLiteral("カーソル（CUR）");
    case PictureFormat::Gif:
        return QStringLiteral("GIF");
    case PictureFormat::Jpeg:
        return QStringLiteral("JPEG");
    case PictureFormat::Png:
        return QStringLiteral("PNG");
    case PictureFormat::WebP:
        return QStringLiteral("WebP");
    case PictureFormat::Tiff:
        return QStringLiteral("TIFF");
    case PictureFormat::Metafile:
        return QStringLiteral("Windows メタファイル（WMF）");
    case PictureFormat::EnhancedMetafile:
        return QStringLiteral("拡張メタファイル（EMF）");
    case PictureFormat::Unknown:
        break;
    }
    return QString();
}

PictureStructure inspectPicture(PictureFormat format, QByteArrayView bytes) {
    const Bytes b(bytes);
    switch (format) {
    case PictureFormat::Bitmap:
        return inspectBitmap(b);
    case PictureFormat::Icon:
    case PictureFormat::Cursor:
        return inspectIcon(b);
    case PictureFormat::Gif:
        return inspectGif(b);
    case PictureFormat::Jpeg:
        return inspectJpeg(b);
    case PictureFormat::Png:
    case PictureFormat::WebP:
    case PictureFormat::Tiff:
    case PictureFormat::Unknown:
    case PictureFormat::Metafile:
    case PictureFormat::EnhancedMetafile:
        break;
    }
    return PictureStructure();
}

} // namespace fumikura
