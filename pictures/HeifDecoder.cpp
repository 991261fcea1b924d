/*
 * Reads a HEIF picture held in memory through libheif. HeifReader opens the bytes, takes the
 * primary image's handle and its size, and records a HeifProblem at the first step that fails. Its
 * metadata can then be read: Exif as a bare TIFF stream, and XMP. decode and decodeThumbnail turn
 * the primary image, or the smallest thumbnail that covers a requested size, into a QImage through
 * decodeHandle. decodeHandle decodes to interleaved 8-bit RGBA, checks the decoded size against
 * the declared one, wraps libheif's buffer without copying it, and tags the image with the colour
 * space of an ICC or nclx profile.
 */
#include "HeifDecoder.h"

#include "PhotoKind.h"

#include <QColorSpace>
#include <QPointF>
#include <QtEndian>
#include <cstring>
#include <libheif/heif.h>
#include <mutex>
#include <vector>

namespace fumikura {
namespace {

// The largest metadata block metadata() reads; a block past it is skipped as if absent.
constexpr size_t kMaxMetadataBytes = 1024 * 1024;

// heif_init runs under call_once, so readers made at the same time on several threads start
// libheif only once.
void initialiseLibheif() {
    static std::once_flag once;
    // Loads the decoders once for the process; never undone, as other threads may be decoding.
    std::call_once(once, [] { heif_init(nullptr); });
}

// The subcode is tested first, so a limit that was hit reads as TooLarge whatever the error's
// code. A failed allocation is thrown as std::bad_alloc, not reported, and every other error is
// Damaged.
HeifProblem problemOf(const heif_error& error) {
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        return HeifProblem::TooLarge;
    if (error.code == heif_error_Unsupported_feature ||
        error.code == heif_error_Decoder_plugin_error)
        return HeifProblem::NoDecoder;
    if (error.code == heif_error_Memory_allocation_error)
        throw std::bad_alloc();
    return HeifProblem::Damaged;
}

// The colour space that H.273 colour parameters describe. Transfer functions Qt cannot express
// (BT.709's, the HDR ones) are taken as sRGB's, which is what the picture is converted to anyway.
QColorSpace colourSpaceOf(const heif_color_profile_nclx& nclx) {
    // Transfer characteristics not handled below keep sRGB's curve; gamma stays 0 except in the
    // two Gamma cases.
    QColorSpace::TransferFunction transfer = QColorSpace::TransferFunction::SRgb;
    float gamma = 0.0f;
    switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_linear:
        transfer = QColorSpace::TransferFunction::Linear;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    default:
        break;
    }
    switch (nclx.color_primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
    case heif_color_primaries_unspecified:
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    case heif_color_primaries_SMPTE_EG_432_1: // Display P3
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    default:
        // Other primaries are built from the chromaticities in the profile; callers check isValid
        // and leave the image untagged when these describe no usable space.
        return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                           QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                           QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                           QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer,
                           gamma);
    }
}

// The cleanup function handed to QImage, with the heif_image as its argument.
void releaseImage(void* image) {
    heif_image_release(static_cast<heif_image*>(image));
}

} // namespace

// Every failure leaves problem_ set and returns early; a later step runs only when the earlier
// ones succeeded.
HeifReader::HeifReader(QByteArrayView bytes) {
    initialiseLibheif();
    context_ = heif_context_alloc();
    if (!context_) {
        problem_ = HeifProblem::Damaged;
        return;
    }
    // Refused by libheif itself before anything is allocated: a side past the preview's bound.
    heif_context_set_maximum_image_size_limit(context_, int(photoLimits::kMaxSide));
    // The bytes are read in place, not copied, so they must outlive the reader.
    heif_error error = heif_context_read_from_memory_without_copy(context_, bytes.data(),
                                                                  size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok) {
        problem_ = problemOf(error);
        return;
    }
    error = heif_context_get_primary_image_handle(context_, &handle_);
    if (error.code != heif_error_Ok) {
        // Reset so that the destructor, metadata() and decode() treat the reader as having no
        // image.
        handle_ = nullptr;
        problem_ = problemOf(error);
        return;
    }
    size_ = QSize(heif_image_handle_get_width(handle_), heif_image_handle_get_height(handle_));
    // A zero width or height is taken as a damaged file.
    if (size_.isEmpty())
        problem_ = HeifProblem::Damaged;
}

HeifReader::~HeifReader() {
    if (handle_)
        heif_image_handle_release(handle_);
    if (context_)
        heif_context_free(context_);
}

QByteArray HeifReader::metadata(const char* type, const char* contentType) const {
    if (!handle_)
        return {};
    // At most 16 blocks of the type are fetched; any further ones are never looked at.
    heif_item_id ids[16];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle_, type, ids, 16);
    for (int i = 0; i < count; ++i) {
        const char* content = heif_image_handle_get_metadata_content_type(handle_, ids[i]);
        // With a null contentType, every block of the type qualifies; otherwise a block without a
        // content type is skipped.
        if (contentType && (!content || std::strcmp(content, contentType) != 0))
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle_, ids[i]);
        // Larger than any metadata a JPEG segment can carry on: a damaged or hostile block.
        if (size > kMaxMetadataBytes)
            continue;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(handle_, ids[i], data.data()).code != heif_error_Ok)
            continue;
        // The first block that fits, is small enough and can be read is the one returned.
        return data;
    }
    return {};
}

QByteArray HeifReader::exifTiff() const {
    // Four bytes giving where the TIFF header starts after them (usually past "Exif\0\0").
    const QByteArray block = metadata("Exif", nullptr);
    if (block.size() < 4)
        return {};
    // The offset comes as big-endian. For example, an offset of 6 over "Exif\0\0" slices from byte
    // 10, where the TIFF header starts. An offset equal to size - 4 passes the check and gives an
    // empty result.
    const quint32 offset = qFromBigEndian<quint32>(block.constData());
    if (offset > quint32(block.size() - 4))
        return {};
    return block.sliced(4 + qsizetype(offset));
}

QByteArray HeifReader::xmp() const {
    return metadata("mime", "application/rdf+xml");
}

QImage HeifReader::decode() {
    if (!handle_)
        return {};
    return decodeHandle(handle_, &problem_);
}

QImage HeifReader::decodeThumbnail(QSize atLeast) {
    if (!handle_)
        return {};
    const int count = heif_image_handle_get_number_of_thumbnails(handle_);
    if (count <= 0)
        return {};
    // The thumbnail ids are fetched into a vector sized to the count the library reported.
    std::vector<heif_item_id> ids(size_t(count), 0);
    heif_image_handle_get_list_of_thumbnail_IDs(handle_, ids.data(), count);
    heif_image_handle* best = nullptr;
    qint64 bestPixels = 0;
    // Keeps the thumbnail with the fewest pixels that covers atLeast on both sides and stays
    // within the photo limits, and releases every other handle at once. For atLeast 200×200 with
    // thumbnails of 160×120, 320×240 and 1024×768, the 320×240 one is chosen.
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(handle_, id, &thumbnail).code != heif_error_Ok)
            continue;
        const qint64 width = heif_image_handle_get_width(thumbnail);
        const qint64 height = heif_image_handle_get_height(thumbnail);
        if (width >= atLeast.width() && height >= atLeast.height() &&
            !pastPhotoLimits(QSize(int(width), int(height))) &&
            (!best || width * height < bestPixels)) {
            if (best)
                heif_image_handle_release(best);
            best = thumbnail;
            bestPixels = width * height;
        } else {
            heif_image_handle_release(thumbnail);
        }
    }
    if (!best)
        return {};
    // A thumbnail that fails to decode leaves the reader's own problem unchanged; the caller only
    // gets an empty image.
    HeifProblem ignored = HeifProblem::None;
    QImage image = decodeHandle(best, &ignored);
    heif_image_handle_release(best);
    return image;
}

QImage HeifReader::decodeHandle(heif_image_handle* handle, HeifProblem* problem) {
    // Alpha decides between RGBA and RGBX. Decoding always asks for interleaved RGBA, which is
    // four bytes a pixel, hence the stride check below.
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_decoding_options* options = heif_decoding_options_alloc();
    // Pictures with more than 8 bits a channel are brought down to 8, the only depth the QImage
    // formats below hold.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok || !decoded) {
        if (decoded)
            heif_image_release(decoded);
        *problem = problemOf(error);
        if (*problem == HeifProblem::None)
            *problem = HeifProblem::Damaged;
        return {};
    }
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // The coded picture's own size must be the one its boxes declare, which the limits were
    // judged on: a stream larger than its boxes would pass them.
    if (!data || width <= 0 || height <= 0 || stride < width * 4 ||
        width != heif_image_handle_get_width(handle) ||
        height != heif_image_handle_get_height(handle)) {
        heif_image_release(decoded);
        *problem = HeifProblem::Damaged;
        return {};
    }
    // The picture stays in libheif's buffer, released with the last copy of the image.
    QImage image(data, width, height, stride,
                 alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888, releaseImage, decoded);

    // Only the handle's profile is read. With no profile, or a type not handled here, the image
    // keeps no colour space.
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        // The ICC profile is copied out whole; a profile Qt cannot parse leaves the image
        // untagged.
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)),
                       Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(icc);
            if (space.isValid())
                image.setColorSpace(space);
        }
        break;
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
            const QColorSpace space = colourSpaceOf(*nclx);
            if (space.isValid())
                image.setColorSpace(space);
        }
        // The nclx profile is freed whether or not it gave a valid colour space.
        heif_nclx_color_profile_free(nclx);
        break;
    }
    default:
        break;
    }
    return image;
}

} // namespace fumikura
