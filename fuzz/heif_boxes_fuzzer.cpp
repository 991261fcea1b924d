// Fuzzes the reading of a HEIF file's boxes through libheif (pictures/HeifDecoder.h) and what the
// shrinking and the preview take from them: the primary picture's size, its Exif and XMP blocks,
// and, for small pictures, its pixels.
//
// Checked, for any bytes:
// - Reading ends, and only inside the bytes (AddressSanitizer and the time-out).
// - A file read without a problem declares a picture of at least 1 × 1, and inspectPhoto()
//   reports the same size, or a problem of its own; a size past the limits is reported TooLarge.
// - Its Exif block, when there is one, is a TIFF structure taken from inside the file.
// - A picture of at most 64 × 64 pixels that decodes has the size its boxes declare (a coded
//   stream of another size is refused as damaged: the limits were judged on the boxes).

#include "FuzzCheck.h"
#include "HeifDecoder.h"
#include "PhotoMetadata.h"
#include "PhotoShrink.h"

#include <QByteArray>
#include <cstdint>
#include <string>

using namespace fumikura;

namespace {

std::string shown(QSize size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareExiv2();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    HeifReader reader(bytes);
    if (reader.problem() != HeifProblem::None)
        return 0;
    FUZZ_CHECK(!reader.size().isEmpty(), "an unproblematic HEIF of " + shown(reader.size()));

    const PhotoFacts facts = inspectPhoto(bytes);
    if (facts.kind == PhotoKind::Heif) {
        if (pastPhotoLimits(reader.size()))
            FUZZ_CHECK(facts.problem == PhotoProblem::TooLarge, "past the limits but not TooLarge");
        else if (facts.problem == PhotoProblem::None)
            FUZZ_CHECK(facts.pixelSize == reader.size(), "inspectPhoto says " +
                                                             shown(facts.pixelSize) +
                                                             ", the boxes " + shown(reader.size()));
    }

    const QByteArray tiff = reader.exifTiff();
    if (!tiff.isEmpty()) {
        FUZZ_CHECK(bytes.indexOf(QByteArrayView(tiff)) >= 0, "an Exif block not in the file");
        PhotoMetadata metadata;
        (void)decodeExif(tiff, metadata);
    }
    PhotoMetadata metadata;
    (void)decodeXmp(reader.xmp(), metadata);

    if (reader.size().width() <= 64 && reader.size().height() <= 64) {
        const QImage image = reader.decode();
        if (!image.isNull())
            FUZZ_CHECK(image.size() == reader.size(),
                       "decoded " + shown(image.size()) + ", declared " + shown(reader.size()));
    }
    return 0;
}
