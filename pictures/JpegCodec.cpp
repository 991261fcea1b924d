#include "JpegCodec.h"

#include "PhotoKind.h"

#include <QColorSpace>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace fumikura {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// setjmp in the function that called into libjpeg. No C++ object lives in the frames it skips
// (libjpeg's own, and the callbacks below, which jump only after their calls have returned).
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    JpegProblem problem = JpegProblem::None;
    bool truncated = false;
};

[[noreturn]] void jumpBack(j_common_ptr info, JpegProblem problem) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    if (errors->problem == JpegProblem::None)
        errors->problem = problem;
    std::longjmp(errors->jump, 1);
}

void onError(j_common_ptr info) {
    jumpBack(info, JpegProblem::Damaged);
}

// Warnings (level -1) are corrupt data libjpeg works around; the ones that matter are the data
// ending early (the file, or the scan at a marker where more rows were declared), for which
// libjpeg fills the rest of the picture with grey. Nothing is printed.
void onMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        reinterpret_cast<Errors*>(info->err)->truncated = true;
}

void onOutput(j_common_ptr) {}

Errors* prepareErrors(Errors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = onOutput;
    return &errors;
}

// Called by libjpeg as it reads the input, at least once per row of blocks and per scan: the scan
// count is bounded here, because a progressive JPEG's scans are all read within
// jpeg_start_decompress(), before the first scanline.
struct Progress {
    jpeg_progress_mgr manager;
    const CancelCheck* cancelled = nullptr;
};

void onProgress(j_common_ptr info) {
    const auto* progress = reinterpret_cast<Progress*>(info->progress);
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > photoLimits::kMaxScans)
        jumpBack(info, JpegProblem::TooManyScans);
    const bool cancel = progress->cancelled && *progress->cancelled && (*progress->cancelled)();
    if (cancel)
        jumpBack(info, JpegProblem::Cancelled);
}

// 4 bytes a pixel in the byte order of QImage::Format_RGB32.
constexpr J_COLOR_SPACE kRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct Decoding {
    jpeg_decompress_struct info{};
    Errors errors;
    Progress progress;
    bool created = false;
    QImage image;
    QSize fullSize;
    QByteArray icc;

    ~Decoding() {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// CMYK as Adobe's writers store it (inverted) or plain, to Format_RGB32.
void cmykToRgb(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Everything that calls into libjpeg, after the one setjmp: only `d` (in the caller's frame)
// changes after it. False with d.errors.problem set when the decoding stopped.
bool runDecoding(Decoding& d, QByteArrayView jpeg, QSize atLeast, const CancelCheck& cancelled) {
    if (setjmp(d.errors.jump))
        return false;
    d.info.err = &prepareErrors(d.errors)->manager;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.manager.progress_monitor = onProgress;
    d.progress.cancelled = &cancelled;
    d.info.progress = &d.progress.manager;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF); // ICC profile pieces
    jpeg_read_header(&d.info, TRUE);
    d.fullSize = QSize(int(d.info.image_width), int(d.info.image_height));
    if (pastPhotoLimits(d.fullSize)) {
        d.errors.problem = JpegProblem::TooLarge;
        return false;
    }

    bool cmyk = false;
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = kRgb32;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        d.errors.problem = JpegProblem::Unsupported;
        return false;
    }
    d.info.dct_method = JDCT_ISLOW;
    d.info.scale_num = 8;
    d.info.scale_denom = 8;
    if (atLeast.isValid()) {
        for (unsigned eighths = 1; eighths <= 8; ++eighths) {
            const auto scaled = [eighths](JDIMENSION side) {
                return (quint64(side) * eighths + 7) / 8;
            };
            if (scaled(d.info.image_width) >= quint64(atLeast.width()) &&
                scaled(d.info.image_height) >= quint64(atLeast.height())) {
                d.info.scale_num = eighths;
                break;
            }
        }
    }

    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&d.info, &icc, &iccSize) && icc) {
        d.icc = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccSize));
        std::free(icc);
    }

    jpeg_calc_output_dimensions(&d.info);
    d.image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (d.image.isNull())
        throw std::bad_alloc();
    jpeg_start_decompress(&d.info);
    JSAMPARRAY cmykRow = cmyk ? (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info),
                                                            JPOOL_IMAGE, d.info.output_width * 4, 1)
                              : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        if (cancelled && (d.info.output_scanline % 16) == 0 && cancelled()) {
            d.errors.problem = JpegProblem::Cancelled;
            return false;
        }
        uchar* line = d.image.scanLine(int(d.info.output_scanline));
        JSAMPROW row = cmyk ? cmykRow[0] : line;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            break;
        if (cmyk)
            cmykToRgb(cmykRow[0], reinterpret_cast<QRgb*>(line), d.info.output_width,
                      d.info.saw_Adobe_marker);
    }
    if (d.errors.truncated || d.info.output_scanline < d.info.output_height) {
        d.errors.problem = JpegProblem::Truncated;
        return false;
    }
    jpeg_finish_decompress(&d.info);
    if (d.errors.truncated) {
        d.errors.problem = JpegProblem::Truncated;
        return false;
    }
    return true;
}

struct Encoding {
    jpeg_compress_struct info{};
    Errors errors;
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    ~Encoding() {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool runEncoding(Encoding& e, const QImage& image, int quality, const CancelCheck& cancelled) {
    if (setjmp(e.errors.jump))
        return false;
    e.info.err = &prepareErrors(e.errors)->manager;
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(image.width());
    e.info.image_height = JDIMENSION(image.height());
    e.info.input_components = 4;
    e.info.in_color_space = kRgb32;
    jpeg_set_defaults(&e.info); // YCbCr, 4:2:0, JFIF header
    jpeg_set_quality(&e.info, quality, TRUE);
    e.info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        if (cancelled && (e.info.next_scanline % 16) == 0 && cancelled()) {
            e.errors.problem = JpegProblem::Cancelled;
            return false;
        }
        // libjpeg does not write through the row; its type is not const.
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

} // namespace

JpegDecoded decodeJpeg(QByteArrayView jpeg, QSize atLeast, const CancelCheck& cancelled) {
    Decoding d;
    JpegDecoded out;
    const bool done = runDecoding(d, jpeg, atLeast, cancelled);
    out.fullSize = d.fullSize;
    if (!done) {
        out.problem =
            d.errors.problem == JpegProblem::None ? JpegProblem::Damaged : d.errors.problem;
        return out;
    }
    out.image = std::move(d.image);
    if (!d.icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(d.icc);
        if (space.isValid())
            out.image.setColorSpace(space);
    }
    return out;
}

QByteArray encodeJpeg(const QImage& image, int quality, const CancelCheck& cancelled) {
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return {};
    Encoding e;
    if (!runEncoding(e, rgb, quality, cancelled))
        return {};
    return QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.size));
}

} // namespace fumikura
