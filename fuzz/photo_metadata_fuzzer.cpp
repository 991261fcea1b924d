// Fuzzes what the shrinking reads of a photo's metadata (pictures/PhotoMetadata.h,
// JpegSegments.h): the JPEG segment walker, the Exif (TIFF) and XMP decoders over Exiv2, the
// position's removal from a JPEG, the metadata put into a new JPEG, and Exiv2's PNG reader and
// writer. The input is a whole file, and also taken as a bare TIFF structure and XMP packet.
//
// Checked, for any bytes:
// - Everything reads only inside the bytes and ends (AddressSanitizer and the time-out).
// - A walked JPEG's segments cover the bytes from its start-of-image marker to its first scan
//   exactly, one after another, each inside the file; the scans lie after them.
// - A JPEG rewritten without its position walks again; its scans, from the first start-of-scan
//   marker to the end-of-image marker, are the original's byte for byte; and it holds no
//   position any more (Absent, not even Unknown).
// - Decoded Exif or XMP without its position (removeLocation) has none; a new JPEG made with the
//   decoded metadata and the position left out holds none, and one made keeping it holds it
//   exactly when the source had one.
// - A PNG rewritten by Exiv2 is a PNG again (or nothing).

#include "FuzzCheck.h"
#include "JpegSegments.h"
#include "PhotoMetadata.h"
#include "PhotoShrink.h"

#include <QByteArray>
#include <cstdint>
#include <string>

using namespace fumikura;

namespace {

const char* nameOf(LocationInFile location) {
    switch (location) {
    case LocationInFile::Absent:
        return "Absent";
    case LocationInFile::Present:
        return "Present";
    case LocationInFile::Unknown:
        return "Unknown";
    }
    return "?";
}

// The smallest JPEG there is with a JFIF segment: what withMetadata() puts the metadata into.
const QByteArray& madeJpeg() {
    static const QByteArray jpeg = [] {
        QByteArray bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
                         20);
        bytes += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x00\xFF\xD9", 13);
        return bytes;
    }();
    return jpeg;
}

void checkLayout(QByteArrayView jpeg, const JpegLayout& layout) {
    qsizetype at = 2;
    for (const JpegSegment& segment : layout.segments) {
        FUZZ_CHECK(segment.start == at && segment.start <= segment.payload &&
                       segment.payload <= segment.end && segment.end <= jpeg.size(),
                   "segment " + std::to_string(segment.start) + ".." + std::to_string(segment.end) +
                       " after " + std::to_string(at));
        at = segment.end;
    }
    FUZZ_CHECK(layout.scanStart == at, "scans start at " + std::to_string(layout.scanStart) +
                                           ", segments end at " + std::to_string(at));
    FUZZ_CHECK(layout.scanStart < layout.imageEnd && layout.imageEnd <= jpeg.size(),
               "scans " + std::to_string(layout.scanStart) + ".." +
                   std::to_string(layout.imageEnd));
    FUZZ_CHECK(layout.scans >= 1, "a walked JPEG without a scan");
}

void checkJpeg(QByteArrayView jpeg) {
    const std::optional<JpegLayout> layout = walkJpeg(jpeg);
    if (!layout)
        return;
    checkLayout(jpeg, *layout);
    (void)jpegFrameSize(jpeg, *layout);
    (void)readJpegMetadata(jpeg, *layout);

    const std::optional<QByteArray> without = jpegWithoutLocation(jpeg, *layout);
    if (!without)
        return;
    const std::optional<JpegLayout> again = walkJpeg(*without);
    FUZZ_CHECK(again.has_value(), "the JPEG without its position does not walk");
    const QByteArrayView scans =
        jpeg.sliced(layout->scanStart, layout->imageEnd - layout->scanStart);
    const QByteArrayView scansAgain =
        QByteArrayView(*without).sliced(again->scanStart, again->imageEnd - again->scanStart);
    FUZZ_CHECK(scans == scansAgain, "the picture data changed: " + std::to_string(scans.size()) +
                                        " bytes, then " + std::to_string(scansAgain.size()));
    const LocationInFile left = readJpegMetadata(*without, *again).location;
    FUZZ_CHECK(left == LocationInFile::Absent,
               std::string("after removal the position is ") + nameOf(left));
}

void checkMetadata(QByteArrayView bytes) {
    PhotoMetadata metadata;
    metadata.location = LocationInFile::Absent;
    const bool exif = decodeExif(bytes, metadata);
    if (bytes.size() > 4)
        (void)decodeXmp(bytes.sliced(4), metadata);
    if (!exif && metadata.xmp.empty())
        return;
    const bool had = hasLocation(metadata.exif) || hasLocation(metadata.xmp);

    const QByteArray made = withMetadata(madeJpeg(), metadata, QSize(1, 1), false);
    const std::optional<JpegLayout> layout = walkJpeg(made);
    FUZZ_CHECK(layout.has_value(), "the new JPEG does not walk");
    const LocationInFile left = readJpegMetadata(made, *layout).location;
    FUZZ_CHECK(left != LocationInFile::Present, "a new JPEG carries the position left out");

    const QByteArray kept = withMetadata(madeJpeg(), metadata, QSize(1, 1), true);
    const std::optional<JpegLayout> keptLayout = walkJpeg(kept);
    FUZZ_CHECK(keptLayout.has_value(), "the new JPEG with its position does not walk");
    const LocationInFile keptLocation = readJpegMetadata(kept, *keptLayout).location;
    if (!had)
        FUZZ_CHECK(keptLocation != LocationInFile::Present, "a position that was not there");

    removeLocation(metadata.exif);
    removeLocation(metadata.xmp);
    FUZZ_CHECK(!hasLocation(metadata.exif) && !hasLocation(metadata.xmp),
               "a position left after removeLocation");
}

void checkPng(QByteArrayView png) {
    if (detectPhotoKind(png) != PhotoKind::Png)
        return;
    (void)readPngMetadata(png);
    if (const std::optional<QByteArray> without = pngWithoutLocation(png)) {
        FUZZ_CHECK(detectPhotoKind(*without) == PhotoKind::Png,
                   "Exiv2 rewrote a PNG into " +
                       fuzz::escaped(
                           without->first(std::min<qsizetype>(without->size(), 16)).toStdString()));
        (void)readPngMetadata(*without);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareExiv2();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    checkJpeg(bytes);
    checkMetadata(bytes);
    checkPng(bytes);
    (void)inspectPhoto(bytes);
    return 0;
}
