#pragma once

// Reading a HEIF file with libheif: its primary picture's size and metadata from its boxes
// first, then its pixels.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <memory>

struct heif_context;
struct heif_image_handle;

namespace fumikura {

enum class HeifProblem {
    None,
    Damaged,  // the boxes or the coded picture cannot be read
    TooLarge, // libheif's own limit on a side refused it before we could judge it
    NoDecoder // a coding this build of libheif cannot decode (AV1 without a decoder, …)
};

class HeifReader {
public:
    // Reads the boxes of `bytes`, which must outlive the reader. No pixel is decoded.
    explicit HeifReader(QByteArrayView bytes);
    ~HeifReader();
    HeifReader(const HeifReader&) = delete;
    HeifReader& operator=(const HeifReader&) = delete;

    HeifProblem problem() const { return problem_; }
    // The primary picture's size once turned as its transformations say.
    QSize size() const { return size_; }
    // The primary picture's Exif block as a TIFF structure (without the offset and "Exif\0\0"
    // before it), and its XMP packet; empty where it has none or they cannot be read.
    QByteArray exifTiff() const;
    QByteArray xmp() const;

    // Decodes the primary picture: turned as its transformations say, 8 bits a channel,
    // Format_RGBX8888 or (with transparency) Format_RGBA8888 in libheif's own buffer (no copy;
    // Qt scales these formats as they are), with the colour space its profile (ICC or colour
    // parameters) gives. The null image, and problem() set, when it cannot be decoded. libheif
    // decodes the whole picture in one call (the tiles of a phone's grid picture on several
    // threads) and cannot be stopped inside it.
    QImage decode();

    // Decodes the smallest of the primary picture's stored thumbnails whose both sides are at
    // least `atLeast` (after its transformations), as decode() does; the null image when there is
    // none as large, or it cannot be decoded (problem() is left as it was).
    QImage decodeThumbnail(QSize atLeast);

private:
    QByteArray metadata(const char* type, const char* contentType) const;
    QImage decodeHandle(heif_image_handle* handle, HeifProblem* problem);

    heif_context* context_ = nullptr;
    heif_image_handle* handle_ = nullptr;
    HeifProblem problem_ = HeifProblem::None;
    QSize size_;
};

} // namespace fumikura
