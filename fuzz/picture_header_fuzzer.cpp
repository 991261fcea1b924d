// Fuzzes the picture header walker (attach/PictureStructure.h). The input is a whole file: it is
// sniffed, and each walker (bitmap, icon and cursor, GIF, JPEG) reads it whatever its signature,
// since a walker must stay within any bytes.
//
// Checked, for any bytes:
// - The sniffed format is the one whose signature the bytes start with (Unknown for none), and
//   only the first 44 bytes count.
// - The walkers read only inside the bytes and end (AddressSanitizer and the time-out).
// - A file's verdict against its length: cut short at any point, a file gives either the same
//   verdict or "truncated" (never "damaged", never complete where the whole file is not), and a
//   file that is not truncated keeps its verdict with any bytes after it. An icon's sizes may
//   grow with bytes after it, as an image's own header may lie past its declared length.
// - What each walker reports is what the headers say:
//   - bitmap: the size is the header's (the 16-bit fields of the 12-byte header, the 32-bit
//     fields of the longer ones, the height without its sign); an undamaged bitmap has both
//     sides above 0; an uncompressed one (or with bit fields) is complete exactly when its rows,
//     each padded to 32 bits, fit between the data offset and the end;
//   - icon and cursor: no images is damaged; a complete file holds its whole directory and every
//     image it points at; the size is at least every entry's (0 meaning 256), and each side is an
//     entry's or one an image's own header (PNG or bitmap) declares;
//   - GIF: the size is at least the logical screen's; a side beyond it is the right or bottom
//     edge of an image descriptor in the file; a complete, undamaged GIF has an image;
//   - JPEG: a size comes from a start-of-frame segment in the file; a complete, undamaged JPEG
//     has a start of scan and an end of image.
// - For a file the preview would hand to Qt's reader (of its sniffed format, neither damaged nor
//   truncated nor over the limits of PictureFile.h), the size the walker declares bounds the size
//   Qt's reader gives, and the picture it decodes: so the check before decoding is not fooled.

#include "FuzzCheck.h"
#include "PictureFile.h"
#include "PictureStructure.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace fumikura;
using fumikura::fuzz::escaped;

namespace {

const char* nameOf(PictureFormat format) {
    switch (format) {
    case PictureFormat::Unknown:
        return "Unknown";
    case PictureFormat::Bitmap:
        return "Bitmap";
    case PictureFormat::Icon:
        return "Icon";
    case PictureFormat::Cursor:
        return "Cursor";
    case PictureFormat::Gif:
        return "Gif";
    case PictureFormat::Jpeg:
        return "Jpeg";
    case PictureFormat::Png:
        return "Png";
    case PictureFormat::WebP:
        return "WebP";
    case PictureFormat::Tiff:
        return "Tiff";
    case PictureFormat::Metafile:
        return "Metafile";
    case PictureFormat::EnhancedMetafile:
        return "EnhancedMetafile";
    }
    return "?";
}

std::string shown(const PictureStructure& s) {
    return std::to_string(s.declaredWidth) + " x " + std::to_string(s.declaredHeight) +
           (s.damaged ? ", damaged" : "") + (s.truncated ? ", truncated" : "");
}

bool operator==(const PictureStructure& a, const PictureStructure& b) {
    return a.declaredWidth == b.declaredWidth && a.declaredHeight == b.declaredHeight &&
           a.damaged == b.damaged && a.truncated == b.truncated;
}

// Bounds-checked reads of the input, for the reference checks below.
struct Input {
    QByteArrayView bytes;

    qint64 size() const { return bytes.size(); }
    bool has(qint64 pos, qint64 count) const {
        return pos >= 0 && count >= 0 && pos + count <= size();
    }
    quint8 u8(qint64 pos) const { return quint8(bytes[pos]); }
    quint16 u16le(qint64 pos) const { return quint16(u8(pos) | u8(pos + 1) << 8); }
    quint32 u32le(qint64 pos) const { return quint32(u16le(pos)) | quint32(u16le(pos + 2)) << 16; }
    qint32 i32le(qint64 pos) const { return qint32(u32le(pos)); }
    quint16 u16be(qint64 pos) const { return quint16(u8(pos) << 8 | u8(pos + 1)); }
    quint32 u32be(qint64 pos) const { return quint32(u16be(pos)) << 16 | u16be(pos + 2); }
    bool at(qint64 pos, QByteArrayView text) const {
        return has(pos, text.size()) && bytes.sliced(pos, text.size()) == text;
    }
};

// The formats whose signatures `in` starts with.
PictureFormat byItsSignature(const Input& in) {
    if (in.at(0, "BM"))
        return PictureFormat::Bitmap;
    if (in.has(0, 6) && in.at(0, QByteArrayView("\0\0", 2)) && in.u16le(4) != 0) {
        if (in.at(2, QByteArrayView("\1\0", 2)))
            return PictureFormat::Icon;
        if (in.at(2, QByteArrayView("\2\0", 2)))
            return PictureFormat::Cursor;
    }
    if (in.at(0, "GIF87a") || in.at(0, "GIF89a"))
        return PictureFormat::Gif;
    if (in.at(0, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (in.at(0, QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return PictureFormat::Png;
    if (in.at(0, "RIFF") && in.at(8, "WEBP"))
        return PictureFormat::WebP;
    for (const char* tiff : {"II*\0", "MM\0*", "II+\0", "MM\0+"}) {
        if (in.at(0, QByteArrayView(tiff, 4)))
            return PictureFormat::Tiff;
    }
    if (in.at(0, "\xD7\xCD\xC6\x9A"))
        return PictureFormat::Metafile;
    if (in.has(0, 6) && (in.u16le(0) == 1 || in.u16le(0) == 2) && in.u16le(2) == 9 &&
        (in.u16le(4) == 0x0100 || in.u16le(4) == 0x0300))
        return PictureFormat::Metafile;
    if (in.has(0, 44) && in.u32le(0) == 1 && in.at(40, " EMF"))
        return PictureFormat::EnhancedMetafile;
    return PictureFormat::Unknown;
}

void checkSniffing(const Input& in) {
    const PictureFormat sniffed = sniffPictureFormat(in.bytes);
    const PictureFormat expected = byItsSignature(in);
    FUZZ_CHECK(sniffed == expected, std::string("sniffed ") + nameOf(sniffed) +
                                        ", the signature is " + nameOf(expected));
    FUZZ_CHECK(sniffPictureFormat(in.bytes.first(std::min<qint64>(in.size(), 44))) == sniffed,
               "sniffing looks past the first 44 bytes");
}

void checkBitmap(const Input& in, const PictureStructure& s) {
    if (!in.has(0, 18))
        return;
    const quint32 infoSize = in.u32le(14);
    const bool core = infoSize == 12;
    if (!s.damaged && !s.truncated)
        FUZZ_CHECK(s.declaredWidth > 0 && s.declaredHeight > 0, "undamaged bitmap " + shown(s));
    if (!in.has(14, core ? 12 : infoSize) || (!core && (infoSize < 16 || infoSize > 1024)))
        return;
    const qint64 width = core ? in.u16le(18) : in.i32le(18);
    const qint64 height = core ? in.u16le(20) : std::abs(qint64(in.i32le(22)));
    if (s.damaged && s.declaredWidth == 0 && s.declaredHeight == 0)
        return;
    FUZZ_CHECK(s.declaredWidth == width && s.declaredHeight == height,
               "bitmap " + shown(s) + ", the header says " + std::to_string(width) + " x " +
                   std::to_string(height));

    const quint16 bits = in.u16le(core ? 24 : 28);
    const quint32 compression = core || infoSize < 20 ? 0 : in.u32le(30);
    if (s.damaged || (compression != 0 && compression != 3 && compression != 6))
        return;
    // The rows fit when height × rowBytes ≤ what follows the data offset: divided, as the
    // product can pass 64 bits.
    const quint64 rowBytes = (quint64(width) * bits + 31) / 32 * 4;
    const quint64 offset = in.u32le(10);
    const bool fits =
        offset <= quint64(in.size()) && quint64(height) <= (quint64(in.size()) - offset) / rowBytes;
    FUZZ_CHECK(s.truncated == !fits, "bitmap " + shown(s) + " of " + std::to_string(in.size()) +
                                         " bytes, rows of " + std::to_string(rowBytes) +
                                         " bytes from " + std::to_string(offset));
}

void checkIcon(const Input& in, const PictureStructure& s) {
    if (!in.has(0, 6))
        return;
    const quint16 count = in.u16le(4);
    if (count == 0) {
        FUZZ_CHECK(s.damaged, "icon of no images " + shown(s));
        return;
    }
    FUZZ_CHECK(!s.damaged, "icon " + shown(s));
    if (!in.has(6, qint64(count) * 16))
        return;
    qint64 entryWidth = 0, entryHeight = 0;
    // The sizes of the image headers that lie inside their images' data: never to be passed by.
    qint64 imageWidth = 0, imageHeight = 0;
    bool imagesInside = true;
    std::vector<qint64> widths, heights;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = 6 + i * 16;
        entryWidth = std::max<qint64>(entryWidth, in.u8(entry) ? in.u8(entry) : 256);
        entryHeight = std::max<qint64>(entryHeight, in.u8(entry + 1) ? in.u8(entry + 1) : 256);
        widths.push_back(in.u8(entry) ? in.u8(entry) : 256);
        heights.push_back(in.u8(entry + 1) ? in.u8(entry + 1) : 256);
        const qint64 length = in.u32le(entry + 8), offset = in.u32le(entry + 12);
        if (!in.has(offset, length)) {
            imagesInside = false;
            continue;
        }
        // The image's own header: a PNG's, or a bitmap's with colour and mask rows.
        qint64 width = -1, height = -1, headerSize = 0;
        if (in.at(offset, QByteArrayView("\x89PNG\r\n\x1A\n", 8))) {
            if (in.has(offset, 24)) {
                width = in.u32be(offset + 16);
                height = in.u32be(offset + 20);
                headerSize = 24;
            }
        } else if (in.has(offset, 12)) {
            width = in.i32le(offset + 4);
            height = std::abs(qint64(in.i32le(offset + 8))) / 2;
            headerSize = 12;
        }
        widths.push_back(width);
        heights.push_back(height);
        if (headerSize > 0 && length >= headerSize) {
            imageWidth = std::max(imageWidth, width);
            imageHeight = std::max(imageHeight, height);
        }
    }
    FUZZ_CHECK(s.truncated == !imagesInside, "icon " + shown(s));
    FUZZ_CHECK(s.declaredWidth >= entryWidth && s.declaredHeight >= entryHeight,
               "icon " + shown(s) + ", its directory says " + std::to_string(entryWidth) + " x " +
                   std::to_string(entryHeight));
    FUZZ_CHECK(s.declaredWidth >= imageWidth && s.declaredHeight >= imageHeight,
               "icon " + shown(s) + ", an image's header says " + std::to_string(imageWidth) +
                   " x " + std::to_string(imageHeight));
    FUZZ_CHECK(std::find(widths.begin(), widths.end(), s.declaredWidth) != widths.end() &&
                   std::find(heights.begin(), heights.end(), s.declaredHeight) != heights.end(),
               "icon " + shown(s) + ": a side that no entry or image header declares");
}

void checkGif(const Input& in, const PictureStructure& s) {
    if (!in.has(0, 13))
        return;
    const qint64 screenWidth = in.u16le(6), screenHeight = in.u16le(8);
    FUZZ_CHECK(s.declaredWidth >= screenWidth && s.declaredHeight >= screenHeight,
               "GIF " + shown(s) + ", its screen is " + std::to_string(screenWidth) + " x " +
                   std::to_string(screenHeight));
    auto isImageEdge = [&](qint64 value, qint64 start) {
        for (qint64 pos = 13; in.has(pos, 10); ++pos) {
            if (in.u8(pos) == 0x2C && in.u16le(pos + start) + in.u16le(pos + start + 4) == value)
                return true;
        }
        return false;
    };
    FUZZ_CHECK(s.declaredWidth == screenWidth || isImageEdge(s.declaredWidth, 1),
               "GIF " + shown(s) + ": a width that no image descriptor declares");
    FUZZ_CHECK(s.declaredHeight == screenHeight || isImageEdge(s.declaredHeight, 3),
               "GIF " + shown(s) + ": a height that no image descriptor declares");
    if (!s.damaged && !s.truncated)
        FUZZ_CHECK(in.bytes.sliced(13).contains('\x2C'), "complete GIF without an image");
}

void checkJpeg(const Input& in, const PictureStructure& s) {
    if (s.declaredWidth != 0 || s.declaredHeight != 0) {
        bool found = false;
        for (qint64 pos = 0; !found && in.has(pos, 9); ++pos) {
            const quint8 marker = in.u8(pos + 1);
            found = in.u8(pos) == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                    marker != 0xC8 && marker != 0xCC && in.u16be(pos + 5) == s.declaredHeight &&
                    in.u16be(pos + 7) == s.declaredWidth;
        }
        FUZZ_CHECK(found, "JPEG " + shown(s) + ": no start-of-frame segment declares it");
    }
    if (!s.damaged && !s.truncated) {
        const qint64 scan = in.bytes.indexOf("\xFF\xDA");
        FUZZ_CHECK(scan >= 0 && in.bytes.sliced(scan).contains("\xFF\xD9"),
                   "complete JPEG without a scan and an end");
    }
}

using Check = void (*)(const Input&, const PictureStructure&);

void checkWalker(PictureFormat format, Check check, const Input& in, std::uint64_t hash) {
    const PictureStructure whole = inspectPicture(format, in.bytes);
    check(in, whole);
    const std::string name = nameOf(format);

    // Cut short: a few lengths, some of them near the end.
    const qint64 n = in.size();
    const std::array<qint64, 6> cuts = {n - 1,
                                        n - 2,
                                        n / 2,
                                        qint64(hash % std::uint64_t(n + 1)),
                                        qint64((hash >> 20) % std::uint64_t(n + 1)),
                                        qint64((hash >> 40) % std::uint64_t(n + 1))};
    for (const qint64 length : cuts) {
        if (length < 0 || length >= n)
            continue;
        const Input cut{in.bytes.first(length)};
        const PictureStructure part = inspectPicture(format, cut.bytes);
        check(cut, part);
        const bool sameFlags = part.damaged == whole.damaged && part.truncated == whole.truncated;
        const bool same = format == PictureFormat::Icon
                              ? sameFlags && part.declaredWidth <= whole.declaredWidth &&
                                    part.declaredHeight <= whole.declaredHeight
                              : part == whole;
        FUZZ_CHECK((part.truncated && !part.damaged) || (same && !whole.truncated),
                   name + ": the whole file is " + shown(whole) + ", its first " +
                       std::to_string(length) + " bytes are " + shown(part));
    }

    // Bytes after a file that is not truncated: more of the same, and markers that end blocks.
    if (whole.truncated)
        return;
    for (const QByteArray& tail :
         {in.bytes.toByteArray(), QByteArray("\xFF\xD9\x00\x3B\x2C\x21\xFF\xDA\x00\x01", 10)}) {
        const QByteArray longer = in.bytes.toByteArray() + tail;
        const PictureStructure more = inspectPicture(format, longer);
        const bool same = format == PictureFormat::Icon
                              ? more.damaged == whole.damaged && !more.truncated &&
                                    more.declaredWidth >= whole.declaredWidth &&
                                    more.declaredHeight >= whole.declaredHeight
                              : more == whole;
        FUZZ_CHECK(same, name + ": the file is " + shown(whole) + ", with " +
                             std::to_string(tail.size()) + " bytes after it " + shown(more));
    }
}

bool tooLarge(qint64 width, qint64 height) {
    return width > pictureLimits::kMaxSide || height > pictureLimits::kMaxSide ||
           width * height > pictureLimits::kMaxPixels;
}

// What Qt's reader makes of a file that the walker lets through, as loadPicture() hands it over.
void checkAgainstQt(const Input& in, PictureFormat format, const PictureStructure& s) {
    if (s.damaged || s.truncated || tooLarge(s.declaredWidth, s.declaredHeight))
        return;
    QByteArray bytes = in.bytes.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, readerFormatName(format));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    if (size.isValid()) {
        FUZZ_CHECK(size.width() <= s.declaredWidth && size.height() <= s.declaredHeight,
                   std::string(nameOf(format)) + " " + shown(s) + ", Qt's reader says " +
                       std::to_string(size.width()) + " x " + std::to_string(size.height()));
    }
    // Decoding only small pictures keeps the runs fast.
    if (s.declaredWidth * s.declaredHeight > 128 * 128)
        return;
    const QImage image = reader.read();
    FUZZ_CHECK(image.isNull() ||
                   (image.width() <= s.declaredWidth && image.height() <= s.declaredHeight),
               std::string(nameOf(format)) + " " + shown(s) + ", Qt decodes " +
                   std::to_string(image.width()) + " x " + std::to_string(image.height()));
}

std::uint64_t fnv1a(QByteArrayView bytes) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * 0x100000001B3u;
    return hash;
}

void ignoreQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Qt's image plugins are found through the application object; their warnings about broken
    // files are noise here.
    static int argc = 1;
    static char name[] = "picture_header_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler(ignoreQtMessages);
    // Load each reader once before fuzzing, so that what the plugins keep for the life of the
    // process is not taken for a leak of one input.
    for (const char* format : {"bmp", "ico", "cur", "gif", "jpeg"}) {
        QByteArray bytes("\0", 1);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        (void)reader.size();
        (void)reader.read();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in{QByteArrayView(data, qsizetype(size))};
    checkSniffing(in);
    const std::uint64_t hash = fnv1a(in.bytes);
    checkWalker(PictureFormat::Bitmap, checkBitmap, in, hash);
    checkWalker(PictureFormat::Icon, checkIcon, in, hash);
    checkWalker(PictureFormat::Gif, checkGif, in, hash);
    checkWalker(PictureFormat::Jpeg, checkJpeg, in, hash);

    const PictureFormat format = sniffPictureFormat(in.bytes);
    if (format == PictureFormat::Bitmap || format == PictureFormat::Icon ||
        format == PictureFormat::Cursor || format == PictureFormat::Gif ||
        format == PictureFormat::Jpeg)
        checkAgainstQt(in, format, inspectPicture(format, in.bytes));
    return 0;
}
