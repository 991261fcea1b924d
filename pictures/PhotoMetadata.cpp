/*
 * Reads, strips and writes the Exif and XMP of JPEG and PNG photos through Exiv2, and tracks
 * whether a GPS position is present, absent or unknown. For a JPEG, the segment list from walkJpeg
 * drives everything. segmentsLocation and trailerLocation fold each block's verdict together with
 * worse. readJpegMetadata keeps the first readable Exif and XMP blocks, and jpegWithoutLocation
 * copies segments byte for byte except those holding a position. A PNG goes whole through Exiv2's
 * PngImage. withMetadata builds fresh Exif and XMP segments, each bounded to one segment, for a
 * newly encoded JPEG.
 */
#include "PhotoMetadata.h"

#include <QtEndian>
#include <algorithm>
#include <exiv2/basicio.hpp>
#include <exiv2/error.hpp>
#include <exiv2/image.hpp>
#include <exiv2/pngimage.hpp>
#include <mutex>
#include <string>

// Exiv2 0.27 hands its images and I/O objects over in std::auto_ptr, which its headers mark
// deprecated: its own API, not a choice made here.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fumikura {
namespace {

// A JPEG segment's payload holds at most 65535 bytes less its two length bytes.
constexpr qsizetype kMaxPayload = 65533;
// Pictures appended after a JPEG that are looked into for a position.
constexpr int kMaxAppended = 8;

// Four bytes are given explicitly so that the NUL takes part in the comparison.
constexpr QByteArrayView kMpfSignature("MPF\0", 4);

// A function-local static built on first use; recursive, so the thread that holds it may lock it
// again without deadlock.
std::recursive_mutex& xmpLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The callback handed to XmpParser::initialize: true locks and false unlocks; the first argument
// is the nullptr given there.
void lockXmp(void*, bool lock) {
    if (lock)
        xmpLock().lock();
    else
        xmpLock().unlock();
}

bool startsWith(QByteArrayView bytes, QByteArrayView prefix) {
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// A plain byte search: a block that cannot be parsed is judged by whether these three letters
// appear anywhere in it.
bool mentionsGps(QByteArrayView bytes) {
    return bytes.indexOf(QByteArrayView("GPS")) >= 0;
}

// Present wins over Unknown, which wins over Absent. Example: worse(Absent, Unknown) is Unknown,
// and worse(Unknown, Present) is Present.
LocationInFile worse(LocationInFile a, LocationInFile b) {
    if (a == LocationInFile::Present || b == LocationInFile::Present)
        return LocationInFile::Present;
    if (a == LocationInFile::Unknown || b == LocationInFile::Unknown)
        return LocationInFile::Unknown;
    return LocationInFile::Absent;
}

// The payload range comes from the layout, so `jpeg` must be the same buffer that the layout was
// walked over.
QByteArrayView payloadOf(QByteArrayView jpeg, const JpegSegment& segment) {
    return jpeg.sliced(segment.payload, segment.payloadSize());
}

// Marker 0xE1 is APP1. Exif, XMP and extended XMP all share it and are told apart only by their
// signature.
bool isApp1(const JpegSegment& segment, QByteArrayView jpeg, QByteArrayView signature) {
    return segment.marker == 0xE1 && startsWith(payloadOf(jpeg, segment), signature);
}

// An Exif payload's TIFF structure, after "Exif\0" and its pad byte.
QByteArrayView exifTiff(QByteArrayView payload) {
    // Skips the six header bytes. A payload of six bytes or fewer gives an empty view, which
    // decodeExif refuses as shorter than 8.
    return payload.size() > 6 ? payload.sliced(6) : QByteArrayView();
}

// The extended XMP pieces' common identifier: the 32 characters after the signature.
QByteArrayView extendedXmpGuid(QByteArrayView payload) {
    // A payload shorter than the signature plus 32 bytes gives an empty identifier, so all such
    // pieces share it.
    const qsizetype end = kExtendedXmpSignature.size() + 32;
    return payload.size() >= end ? payload.sliced(kExtendedXmpSignature.size(), 32)
                                 : QByteArrayView();
}

// The identifiers of the extended XMP whose pieces mention GPS, or cannot be told apart.
std::vector<QByteArray> extendedXmpWithGps(QByteArrayView jpeg, const JpegLayout& layout) {
    std::vector<QByteArray> found;
    // First pass: each piece whose own bytes hold "GPS" flags its identifier, and each identifier
    // is recorded once.
    for (const JpegSegment& segment : layout.segments) {
        if (!isApp1(segment, jpeg, kExtendedXmpSignature))
            continue;
        const QByteArrayView payload = payloadOf(jpeg, segment);
        const QByteArray guid = extendedXmpGuid(payload).toByteArray();
        if (mentionsGps(payload) && std::find(found.begin(), found.end(), guid) == found.end())
            found.push_back(guid);
    }
    // A name split between two pieces ("…G" "PS…"): the pieces joined in the file's order.
    QByteArray joined;
    QByteArray lastGuid;
    for (const JpegSegment& segment : layout.segments) {
        if (!isApp1(segment, jpeg, kExtendedXmpSignature))
            continue;
        const QByteArrayView payload = payloadOf(jpeg, segment);
        const QByteArray guid = extendedXmpGuid(payload).toByteArray();
        const qsizetype data = kExtendedXmpSignature.size() + 40; // guid, full length, offset
        // A new identifier starts a fresh join, so pieces of different extended XMP packets are
        // never combined.
        if (guid != lastGuid)
            joined.clear();
        lastGuid = guid;
        joined += payload.size() > data ? payload.sliced(data) : QByteArrayView();
        if (mentionsGps(joined) && std::find(found.begin(), found.end(), guid) == found.end())
            found.push_back(guid);
        // Two bytes are enough to carry over. Any whole "GPS" inside one piece was already seen,
        // so only "…G"+"PS…" or "…GP"+"S…" across a boundary is left to find.
        joined = joined.right(2); // only a split name matters across pieces
    }
    return found;
}

// The position held by the segments of one JPEG, leaving its trailer aside; its first Exif and
// XMP blocks go into `into` where it is given.
LocationInFile segmentsLocation(QByteArrayView jpeg, const JpegLayout& layout,
                                PhotoMetadata* into) {
    // Starts at Absent and only moves up through worse, so one block holding a position decides
    // the result whatever its place in the file.
    LocationInFile location = LocationInFile::Absent;
    bool exifRead = false, xmpRead = false;
    for (const JpegSegment& segment : layout.segments) {
        if (isApp1(segment, jpeg, kExifSignature)) {
            PhotoMetadata block;
            // A block that cannot be decoded counts as Unknown, since it could hold a position.
            const bool readable = decodeExif(exifTiff(payloadOf(jpeg, segment)), block);
            location = worse(location, readable ? block.location : LocationInFile::Unknown);
            // Only the first readable Exif block supplies the tags, byte order and orientation;
            // later blocks count only toward the location.
            if (readable && into && !exifRead) {
                into->exif = block.exif;
                into->byteOrder = block.byteOrder;
                into->orientation = block.orientation;
                exifRead = true;
            }
        } else if (isApp1(segment, jpeg, kXmpSignature)) {
            PhotoMetadata block;
            // isApp1 has checked the signature, so slicing past it stays in range.
            const QByteArrayView packet = payloadOf(jpeg, segment).sliced(kXmpSignature.size());
            // A readable packet counts by its properties. An unreadable one counts as Unknown only
            // when "GPS" appears in its bytes.
            if (decodeXmp(packet, block)) {
                location = worse(location, block.location);
                if (into && !xmpRead) {
                    into->xmp = block.xmp;
                    xmpRead = true;
                }
            } else if (mentionsGps(packet)) {
                location = worse(location, LocationInFile::Unknown);
            }
        }
    }
    // Extended XMP is judged by its raw bytes only and is never decoded.
    if (!extendedXmpWithGps(jpeg, layout).empty())
        location = worse(location, LocationInFile::Present);
    return location;
}

// The position held by the pictures appended after a JPEG's end-of-image marker: each JPEG
// found there (a multi-picture file's further pictures) by its own segments. Unknown when a
// piece of the trailer carries an Exif or XMP signature outside any JPEG that can be walked.
LocationInFile trailerLocation(QByteArrayView jpeg, const JpegLayout& layout) {
    QByteArrayView rest = jpeg.sliced(layout.imageEnd);
    LocationInFile location = LocationInFile::Absent;
    // At most kMaxAppended passes, failed walks included, so a trailer packed with start markers
    // costs bounded work.
    for (int count = 0; count < kMaxAppended && !rest.isEmpty(); ++count) {
        const qsizetype start = rest.indexOf(QByteArrayView("\xFF\xD8\xFF", 3));
        if (start < 0)
            break;
        rest = rest.sliced(start);
        const std::optional<JpegLayout> inner = walkJpeg(rest);
        if (!inner) {
            // Not a walkable JPEG: the two bytes of this match are skipped, so the next search
            // cannot find the same one again.
            rest = rest.sliced(2);
            continue;
        }
        // nullptr: appended pictures add to the location only, and their tags never replace the
        // main picture's.
        location = worse(location, segmentsLocation(rest, *inner, nullptr));
        // At least 2, so that the search moves forward even when the inner layout ends at offset
        // 0.
        rest = rest.sliced(std::max<qsizetype>(inner->imageEnd, 2));
    }
    // Whatever is left over and was not walked.
    if (rest.indexOf(kExifSignature) >= 0 || rest.indexOf(kXmpSignature) >= 0)
        location = worse(location, LocationInFile::Unknown);
    return location;
}

// Layout: 0xFF, the marker, a big-endian length counting its own two bytes plus signature and
// data, then the signature and the data. Example: a 6-byte signature and 100 data bytes give
// length 108 and 110 bytes in all. Callers keep the length at most kMaxPayload + 2, so it fits in
// 16 bits.
QByteArray segment(quint8 marker, QByteArrayView signature, QByteArrayView data) {
    QByteArray out;
    const qsizetype length = 2 + signature.size() + data.size();
    out.reserve(length + 2);
    out += char(0xFF);
    out += char(marker);
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += signature;
    out += data;
    return out;
}

// The Exif segment of `exif`, or empty when it cannot be encoded within one segment.
QByteArray exifSegment(const Exiv2::ExifData& exif, Exiv2::ByteOrder byteOrder,
                       QByteArrayView original = {}) {
    // Any exception while encoding gives an empty result, which callers treat the same as a block
    // that did not fit.
    try {
        Exiv2::Blob blob;
        // `original`, when given, is the block the tags were decoded from and is passed to the
        // encoder with them. The default empty view passes no old block.
        Exiv2::ExifParser::encode(blob, reinterpret_cast<const Exiv2::byte*>(original.data()),
                                  uint32_t(original.size()), byteOrder, exif);
        // The 6 is the "Exif\0\0" header, which shares the payload with the blob.
        if (blob.empty() || qsizetype(blob.size()) + 6 > kMaxPayload)
            return {};
        return segment(
            0xE1, QByteArrayView("Exif\0\0", 6),
            QByteArrayView(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())));
    } catch (const std::exception&) {
        return {};
    }
}

// The XMP segment of `xmp`, or empty when it is empty or does not fit in one segment.
QByteArray xmpSegment(const Exiv2::XmpData& xmp) {
    // No XMP means no segment at all, rather than a segment with an empty packet.
    if (xmp.empty())
        return {};
    try {
        std::string packet;
        // A non-zero return from the encoder, or a packet that passes kMaxPayload once its
        // signature is added, gives empty.
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0 ||
            qsizetype(packet.size()) + kXmpSignature.size() > kMaxPayload)
            return {};
        return segment(0xE1, kXmpSignature,
                       QByteArrayView(packet.data(), qsizetype(packet.size())));
    } catch (const std::exception&) {
        return {};
    }
}

// erase returns the next iterator, so the loop advances by itself only when nothing was erased.
void eraseGroup(Exiv2::ExifData& exif, const std::string& group) {
    for (auto it = exif.begin(); it != exif.end();)
        it = it->groupName() == group ? exif.erase(it) : std::next(it);
}

// Tags of the main image that describe how the old picture was stored (strips, tiles, its own
// size and samples, an embedded colour profile): they would be false of the new JPEG.
bool describesStorage(const Exiv2::Exifdatum& datum) {
    // Matched by tag name alone, so the same name counts in any group; newExifSegment applies it
    // to Image, Photo and Iop tags.
    static const char* const kStorage[] = {"NewSubfileType",
                                           "SubfileType",
                                           "ImageWidth",
                                           "ImageLength",
                                           "BitsPerSample",
                                           "Compression",
                                           "PhotometricInterpretation",
                                           "StripOffsets",
                                           "SamplesPerPixel",
                                           "RowsPerStrip",
                                           "StripByteCounts",
                                           "PlanarConfiguration",
                                           "TileWidth",
                                           "TileLength",
                                           "TileOffsets",
                                           "TileByteCounts",
                                           "SubIFDs",
                                           "JPEGInterchangeFormat",
                                           "JPEGInterchangeFormatLength",
                                           "YCbCrSubSampling",
                                           "InterColorProfile",
                                           "ExifTag",
                                           "GPSTag",
                                           "InteroperabilityTag"};
    const std::string name = datum.tagName();
    return std::any_of(std::begin(kStorage), std::end(kStorage),
                       [&](const char* storage) { return name == storage; });
}

// The tags a photo's recipient cares for most: when the whole set does not fit, these do.
bool essential(const Exiv2::Exifdatum& datum) {
    static const char* const kEssential[] = {"Exif.Image.Make",
                                             "Exif.Image.Model",
                                             "Exif.Image.DateTime",
                                             "Exif.Photo.DateTimeOriginal",
                                             "Exif.Photo.DateTimeDigitized",
                                             "Exif.Photo.OffsetTimeOriginal",
                                             "Exif.Photo.ExposureTime",
                                             "Exif.Photo.FNumber",
                                             "Exif.Photo.ISOSpeedRatings",
                                             "Exif.Photo.FocalLength",
                                             "Exif.Photo.ExposureBiasValue",
                                             "Exif.Photo.Flash",
                                             "Exif.Photo.LensModel"};
    const std::string key = datum.key();
    // Every GPSInfo tag counts as essential. Where the location is kept, it therefore survives the
    // smaller second attempt in newExifSegment.
    return datum.groupName() == "GPSInfo" ||
           std::any_of(std::begin(kEssential), std::end(kEssential),
                       [&](const char* essentialKey) { return key == essentialKey; });
}

void setPictureTags(Exiv2::ExifData& exif, QSize size) {
    // Set after the filtering so these values replace any copied ones: orientation 1 because
    // finish has already turned the pixels, and the dimensions of `size`.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.ColorSpace"] = uint16_t(1); // sRGB
    exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
}

QByteArray newExifSegment(const PhotoMetadata& source, QSize size, bool keepLocation) {
    // Up to three attempts, each smaller than the last: every kept tag, then the essentials only,
    // then the picture tags only. The first one that encodes within one segment is used.
    Exiv2::ExifData kept;
    for (const Exiv2::Exifdatum& datum : source.exif) {
        const std::string group = datum.groupName();
        // Any other group, the Thumbnail group among them, is dropped.
        const bool wanted = group == "Image" || group == "Photo" || group == "Iop" ||
                            (keepLocation && group == "GPSInfo");
        if (wanted && !describesStorage(datum) && datum.tagName() != "MakerNote")
            kept.add(datum);
    }
    // GPSInfo is already left out; this also drops GPS-named tags in the kept groups, such as the
    // GPSTag pointer.
    if (!keepLocation)
        removeLocation(kept);
    setPictureTags(kept, size);
    QByteArray out = exifSegment(kept, source.byteOrder);
    if (!out.isEmpty())
        return out;
    // Too large, or a tag Exiv2 cannot write: only the essentials.
    Exiv2::ExifData few;
    for (const Exiv2::Exifdatum& datum : kept)
        if (essential(datum))
            few.add(datum);
    setPictureTags(few, size);
    out = exifSegment(few, source.byteOrder);
    if (!out.isEmpty())
        return out;
    // The last attempt holds only the four picture tags. If even that fails, the result is empty
    // and withMetadata inserts no Exif segment.
    Exiv2::ExifData least;
    setPictureTags(least, size);
    return exifSegment(least, source.byteOrder);
}

QByteArray newXmpSegment(const PhotoMetadata& source, bool keepLocation) {
    Exiv2::XmpData xmp = source.xmp;
    if (!keepLocation)
        removeLocation(xmp);
    // Dimensions would be stale after scaling, the extended-XMP flag would point to pieces that
    // are never written, and thumbnails would show the old picture.
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        const bool stale = key == "Xmp.tiff.ImageWidth" || key == "Xmp.tiff.ImageLength" ||
                           key == "Xmp.exif.PixelXDimension" || key == "Xmp.exif.PixelYDimension" ||
                           key == "Xmp.xmpNote.HasExtendedXMP" ||
                           key.rfind("Xmp.xmp.Thumbnails", 0) == 0 ||
                           key.rfind("Xmp.xmpGImg", 0) == 0;
        it = stale ? xmp.erase(it) : std::next(it);
    }
    // Rewritten only where present, so XMP without an orientation does not gain one.
    if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
        xmp["Xmp.tiff.Orientation"] = "1";
    return xmpSegment(xmp);
}

// The Exif orientation, 1 to 8; 1 where it is missing, unreadable or out of range.
int orientationOf(const Exiv2::ExifData& exif) {
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // An empty value is caught here before toLong is called on it.
    if (it == exif.end() || it->count() == 0)
        return 1;
    try {
        const long value = it->toLong();
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

} // namespace

void prepareExiv2() {
    static std::once_flag once;
    // call_once runs the setup on the first call only; concurrent first callers wait until it has
    // finished.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

bool hasLocation(const Exiv2::ExifData& exif) {
    return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& datum) {
        // The name test also catches GPS-named tags outside the GPS IFD, such as the GPSTag
        // pointer in the main image.
        return datum.groupName() == "GPSInfo" || datum.tagName().find("GPS") != std::string::npos;
    });
}

bool hasLocation(const Exiv2::XmpData& xmp) {
    return std::any_of(xmp.begin(), xmp.end(), [](const Exiv2::Xmpdatum& datum) {
        return datum.key().find("GPS") != std::string::npos;
    });
}

// Uses the same test as hasLocation, so afterwards hasLocation is false for the same data.
void removeLocation(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();) {
        const bool gps =
            it->groupName() == "GPSInfo" || it->tagName().find("GPS") != std::string::npos;
        it = gps ? exif.erase(it) : std::next(it);
    }
}

void removeLocation(Exiv2::XmpData& xmp) {
    for (auto it = xmp.begin(); it != xmp.end();)
        it = it->key().find("GPS") != std::string::npos ? xmp.erase(it) : std::next(it);
}

bool decodeExif(QByteArrayView tiff, PhotoMetadata& into) {
    prepareExiv2();
    // Cleared first, so that every failure leaves exif empty as the header promises.
    into.exif.clear();
    // Eight bytes is the smallest TIFF header: the byte order, the magic number and the first IFD
    // offset.
    if (tiff.size() < 8)
        return false;
    try {
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            into.exif, reinterpret_cast<const Exiv2::byte*>(tiff.data()), uint32_t(tiff.size()));
        // An unreadable header shows up as invalidByteOrder here rather than as an exception.
        if (order == Exiv2::invalidByteOrder) {
            into.exif.clear();
            return false;
        }
        into.byteOrder = order;
    } catch (const std::exception&) {
        into.exif.clear();
        return false;
    }
    // Combined rather than replaced, so a PhotoMetadata fed several blocks, as Work::heif does,
    // keeps the worst verdict.
    into.location = worse(into.location, hasLocation(into.exif) ? LocationInFile::Present
                                                                : LocationInFile::Absent);
    into.orientation = orientationOf(into.exif);
    return true;
}

bool decodeXmp(QByteArrayView packet, PhotoMetadata& into) {
    prepareExiv2();
    into.xmp.clear();
    // The XMP toolkit reads up to a NUL.
    const qsizetype nul = packet.indexOf('\0');
    const QByteArrayView text = nul >= 0 ? packet.first(nul) : packet;
    try {
        if (Exiv2::XmpParser::decode(into.xmp, std::string(text.data(), size_t(text.size()))) !=
            0) {
            into.xmp.clear();
            return false;
        }
    } catch (const std::exception&) {
        into.xmp.clear();
        return false;
    }
    into.location = worse(into.location,
                          hasLocation(into.xmp) ? LocationInFile::Present : LocationInFile::Absent);
    return true;
}

PhotoMetadata readJpegMetadata(QByteArrayView jpeg, const JpegLayout& layout) {
    PhotoMetadata metadata;
    // Both scans always run; the trailer's verdict can only raise the one from the main segments.
    metadata.location =
        worse(segmentsLocation(jpeg, layout, &metadata), trailerLocation(jpeg, layout));
    return metadata;
}

PhotoMetadata readPngMetadata(QByteArrayView png) {
    prepareExiv2();
    PhotoMetadata metadata;
    // Exiv2 reads from memory. Any exception, a damaged chunk among them, gives empty metadata
    // with an Unknown position.
    try {
        Exiv2::BasicIo::AutoPtr io(
            new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(png.data()), long(png.size())));
        Exiv2::PngImage image(io, false);
        image.readMetadata();
        metadata.exif = image.exifData();
        metadata.xmp = image.xmpData();
        // Falls back to little endian, the PhotoMetadata default, when Exiv2 reports no valid
        // order.
        metadata.byteOrder =
            image.byteOrder() == Exiv2::invalidByteOrder ? Exiv2::littleEndian : image.byteOrder();
    } catch (const std::exception&) {
        metadata = PhotoMetadata();
        metadata.location = LocationInFile::Unknown;
        return metadata;
    }
    // Set directly rather than through worse, since this is the only read made of the file.
    metadata.location = hasLocation(metadata.exif) || hasLocation(metadata.xmp)
                            ? LocationInFile::Present
                            : LocationInFile::Absent;
    metadata.orientation = orientationOf(metadata.exif);
    return metadata;
}

std::optional<QByteArray> pngWithoutLocation(QByteArrayView png) {
    prepareExiv2();
    try {
        Exiv2::BasicIo::AutoPtr io(
            new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(png.data()), long(png.size())));
        Exiv2::PngImage image(io, false);
        image.readMetadata();
        // Edits Exiv2's own copies through its non-const accessors, then writeMetadata puts them
        // back into the memory I/O.
        removeLocation(image.exifData());
        removeLocation(image.xmpData());
        image.writeMetadata();
        Exiv2::BasicIo& written = image.io();
        // The rewritten file is reopened and read from the start to copy it out.
        if (written.open() != 0)
            return std::nullopt;
        const long size = written.size();
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        written.seek(0, Exiv2::BasicIo::beg);
        const long read = written.read(reinterpret_cast<Exiv2::byte*>(out.data()), size);
        written.close();
        // A short read gives nothing rather than a cut-off file.
        if (read != size)
            return std::nullopt;
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> jpegWithoutLocation(QByteArrayView jpeg, const JpegLayout& layout) {
    // Any verdict other than Absent, Unknown included, drops the whole trailer.
    const bool cutTrailer = trailerLocation(jpeg, layout) != LocationInFile::Absent;
    const std::vector<QByteArray> extended = extendedXmpWithGps(jpeg, layout);
    QByteArray out;
    out.reserve(jpeg.size());
    out += jpeg.first(2);
    bool changed = false;
    // `changed` records whether any output byte differs from the input; at the end it decides
    // between the new bytes and nullopt.
    for (const JpegSegment& seg : layout.segments) {
        const QByteArrayView raw = jpeg.sliced(seg.start, seg.end - seg.start);
        const QByteArrayView payload = payloadOf(jpeg, seg);
        if (isApp1(seg, jpeg, kExifSignature)) {
            PhotoMetadata block;
            const QByteArrayView tiff = exifTiff(payload);
            if (!decodeExif(tiff, block)) {
                changed = true; // it may hold a position: left out
                continue;
            }
            // Blocks without a position go out untouched, byte for byte.
            if (block.location == LocationInFile::Absent) {
                out += raw;
                continue;
            }
            changed = true;
            removeLocation(block.exif);
            // The first try passes the old block as `tiff`. If that gives nothing, because the
            // block was too large or could not be encoded, the thumbnail is dropped and the block
            // is rebuilt from the tags alone.
            QByteArray rewritten = exifSegment(block.exif, block.byteOrder, tiff);
            if (rewritten.isEmpty()) {
                eraseGroup(block.exif, "Thumbnail");
                rewritten = exifSegment(block.exif, block.byteOrder);
            }
            out += rewritten; // left out when it could not be written
        } else if (isApp1(seg, jpeg, kXmpSignature)) {
            PhotoMetadata block;
            const QByteArrayView packet = payload.sliced(kXmpSignature.size());
            // An unparsable packet is dropped only when its bytes mention GPS; otherwise it is
            // kept as it is.
            if (!decodeXmp(packet, block)) {
                if (mentionsGps(packet))
                    changed = true;
                else
                    out += raw;
                continue;
            }
            if (block.location == LocationInFile::Absent) {
                out += raw;
                continue;
            }
            changed = true;
            removeLocation(block.xmp);
            // xmpSegment gives empty when the stripped packet is empty or too large, and the
            // segment is then left out.
            out += xmpSegment(block.xmp);
        } else if (isApp1(seg, jpeg, kExtendedXmpSignature)) {
            // Dropped when extendedXmpWithGps flagged its identifier. That drops every piece of
            // that extended XMP, not only the pieces mentioning GPS.
            const QByteArray guid = extendedXmpGuid(payload).toByteArray();
            if (std::find(extended.begin(), extended.end(), guid) != extended.end())
                changed = true;
            else
                out += raw;
        } else if (cutTrailer && seg.marker == 0xE2 && startsWith(payload, kMpfSignature)) {
            changed = true; // the index of the pictures left out
        } else {
            out += raw;
        }
    }
    // Everything from layout.scanStart up to layout.imageEnd is copied as one unparsed run.
    out += jpeg.sliced(layout.scanStart, layout.imageEnd - layout.scanStart);
    if (cutTrailer)
        changed = true;
    else
        out += jpeg.sliced(layout.imageEnd);
    // Nothing was dropped or rewritten: nullopt tells the caller to send the original.
    if (!changed)
        return std::nullopt;
    return out;
}

QByteArray withMetadata(QByteArrayView made, const PhotoMetadata& source, QSize size,
                        bool keepLocation) {
    prepareExiv2();
    // After the start-of-image marker and the JFIF segment, where Exif readers look.
    qsizetype insertAt = 2;
    // Bytes 2–3 must be FF E0 (APP0) and bytes 4–5 its big-endian length, which counts itself.
    // Example: a length of 16 puts the new segments at 20; a length running past the end leaves
    // them at 2.
    if (made.size() >= 6 && quint8(made[2]) == 0xFF && quint8(made[3]) == 0xE0) {
        const qsizetype length = qFromBigEndian<quint16>(made.data() + 4);
        if (length >= 2 && 4 + length <= made.size())
            insertAt = 4 + length;
    }
    QByteArray out;
    const QByteArray exif = newExifSegment(source, size, keepLocation);
    const QByteArray xmp = newXmpSegment(source, keepLocation);
    out.reserve(made.size() + exif.size() + xmp.size());
    out += made.first(insertAt);
    // Exif comes before XMP; either may be empty and then adds nothing.
    out += exif;
    out += xmp;
    out += made.sliced(insertAt);
    return out;
}

} // namespace fumikura
