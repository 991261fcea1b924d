/*
 * Turns a photo file into what gets sent, which is one of three things: a smaller JPEG, the same
 * file without its GPS position, or the original bytes. The result says which was chosen and
 * carries a note for the user. shrinkPhoto reads the file and hands its bytes to shrinkPhotoData,
 * which runs a Work over them. Work detects the kind and runs jpeg, png or heif; each settles a
 * problem and a target size, then calls write or sendOriginal. Cancelling throws Cancelled from
 * stopIfCancelled checkpoints, and only shrinkPhotoData catches it.
 */
#include "PhotoShrink.h"

#include "HeifDecoder.h"
#include "JpegSegments.h"
#include "PhotoMetadata.h"
#include "RegularFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace fumikura {
namespace {

// Thrown by stopIfCancelled and on JpegProblem::Cancelled; it unwinds through the kind's path, so
// no partial result is returned.
struct Cancelled {};

// An empty CancelCheck means the work cannot be given up.
void stopIfCancelled(const CancelCheck& cancelled) {
    if (cancelled && cancelled())
        throw Cancelled();
}

// Orientations 5 to 8 swap the sides. Example: 4000×3000 stored with orientation 6 is 3000×4000
// upright.
QSize upright(QSize stored, int orientation) {
    return orientation >= 5 ? stored.transposed() : stored;
}

// A PNG's size from its IHDR chunk, which must come first; invalid when it does not.
QSize pngSize(QByteArrayView png) {
    // Bytes 0–7 hold the signature, 8–11 the chunk length, 12–15 the chunk type and 16–23 the
    // big-endian width and height.
    if (png.size() < 24 || png.sliced(12, 4) != QByteArrayView("IHDR"))
        return QSize();
    const quint32 width = qFromBigEndian<quint32>(png.data() + 16);
    const quint32 height = qFromBigEndian<quint32>(png.data() + 20);
    // Zero and anything above 2^31−1 are outside what the PNG standard allows.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return QSize();
    // Clamped so that a side past any limit stays past it once it is an int.
    return QSize(int(std::min<quint32>(width, 1u << 30)), int(std::min<quint32>(height, 1u << 30)));
}

// The file's bytes for Qt's PNG reader, failing every read once the work is given up: the reader
// stops at a failed read. Handed over in pieces so that a give-up is seen soon.
class CancellableDevice final : public QIODevice {
public:
    CancellableDevice(QByteArrayView bytes, const CancelCheck& cancelled)
        : bytes_(bytes), cancelled_(cancelled) {
        // Opened in the constructor and unbuffered, so that every read reaches readData and its
        // cancel check.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Random access, so the reader may seek; QIODevice keeps pos(), which readData reads from.
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (cancelled_ && cancelled_())
            return -1;
        constexpr qint64 kPiece = 256 * 1024;
        // At most 256 KiB per call, so a give-up is seen within one piece.
        const qint64 count = std::min({maxSize, kPiece, qint64(bytes_.size()) - pos()});
        // Returns 0 at the end of the bytes and -1 when cancelled; the reader stops either way.
        if (count <= 0)
            return 0;
        std::memcpy(data, bytes_.data() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView bytes_;
    // Held by reference: the device must not outlive the CancelCheck it was built with, as in
    // decodePng, where both live for the one call.
    const CancelCheck& cancelled_;
};

// `image` turned as Exif orientation `orientation` says, so that it stands upright.
QImage turnedUpright(const QImage& image, int orientation) {
    // Orientation 1, and any value outside 1–8, falls to default and leaves the picture as stored.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5: // transposed: a quarter clockwise, then mirrored left to right
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7: // transversed: a quarter clockwise, then mirrored top to bottom
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// Transparent parts on white, as a JPEG holds no transparency and most readers show a page white.
QImage flattened(const QImage& image) {
    // Opaque pictures pass through unchanged.
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    // Keeps the colour space, so the sRGB conversion in finish still applies to the flattened
    // copy.
    out.setColorSpace(image.colorSpace());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

// The decoded picture (stored orientation) made into the JPEG to send: scaled to `target`
// (upright), turned upright, flattened, in sRGB, encoded, the metadata put in.
QByteArray finish(QImage image, QSize target, int orientation, const PhotoMetadata& metadata,
                  const ShrinkOptions& options, const CancelCheck& cancelled) {
    // `target` is upright but scaling works in stored orientation. Example: stored 4000×3000 with
    // orientation 6 and target 1200×1600 is scaled to 1600×1200, then turned to 1200×1600.
    const QSize stored = orientation >= 5 ? target.transposed() : target;
    // Skipped when the decoder already produced exactly this size.
    if (image.size() != stored)
        image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    stopIfCancelled(cancelled);
    image = turnedUpright(image, orientation);
    image = flattened(image);
    const QColorSpace srgb(QColorSpace::SRgb);
    // A picture without a valid colour space is left as it is.
    if (image.colorSpace().isValid() && image.colorSpace() != srgb)
        image.convertToColorSpace(srgb);
    stopIfCancelled(cancelled);
    // Quality is clamped to 1–100, whatever the options hold.
    const QByteArray made = encodeJpeg(image, std::clamp(options.quality, 1, 100), cancelled);
    stopIfCancelled(cancelled);
    if (made.isEmpty())
        throw std::bad_alloc(); // libjpeg's compressor fails only when memory runs out
    // image.size() is the upright size that goes into the Exif pixel dimensions.
    return withMetadata(made, metadata, image.size(), options.keepLocation);
}

// Replaces the last extension: "IMG.HEIC" gives "IMG.jpg". A dot only in a folder name, or at the
// start of the name as in ".x", is kept, giving ".x.jpg".
QString jpegName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString base = dot > slash + 1 ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".jpg");
}

// `name` fills the messages that name the format and `size` only the too-large one, where
// kMaxPixels is divided by 10000 to give the message's unit.
QString problemText(PhotoProblem problem, PhotoKind kind, QSize size) {
    const QString name = photoKindName(kind);
    switch (problem) {
    case PhotoProblem::NotAPhoto:
        return QStringLiteral("JPEG・PNG・HEIC の写真ではないため、小さくできません。");
    case PhotoProblem::Damaged:
        return QStringLiteral("%1 の写真ですが、中身が壊れているため小さくできません。").arg(name);
    case PhotoProblem::Truncated:
        return QStringLiteral("%1 の写真ですが、データが途中で切れているため小さくできません。")
            .arg(name);
    case PhotoProblem::TooLarge:
        return QStringLiteral("画像が大きすぎる（%1 × %2 ピクセル）ため、小さくできません。"
                              "扱えるのは縦横それぞれ %3 ピクセル以内、合わせて %4 万画素までの"
                              "写真です。")
            .arg(size.width())
            .arg(size.height())
            .arg(photoLimits::kMaxSide)
            .arg(photoLimits::kMaxPixels / 10000);
    case PhotoProblem::TooManyScans:
        return QStringLiteral("JPEG の写真ですが、画像を重ねて描く区切り（スキャン）がふつうの"
                              "写真よりけた違いに多く、読み込みに時間がかかりすぎるため、"
                              "小さくできません。");
    case PhotoProblem::NoDecoder:
        return QStringLiteral("HEIC の写真ですが、このパソコンでは読み込めない形式で保存されて"
                              "いるため、小さくできません。");
    case PhotoProblem::None:
        break;
    }
    return QString();
}

// Absent has nothing to report.
QString locationText(LocationInFile sent) {
    switch (sent) {
    case LocationInFile::Present:
        return QStringLiteral("この写真に記録された撮影場所（位置情報）も、そのまま送られます。");
    case LocationInFile::Unknown:
        return QStringLiteral("撮影場所（位置情報）が記録されているかどうかは確かめられません"
                              "でした。");
    case LocationInFile::Absent:
        break;
    }
    return QString();
}

// The note for a photo that goes without being shrunk because of `problem`.
QString noteFor(const ShrinkResult& r, bool locationWanted) {
    // Only files with a problem get a note; a plain shrink or position removal has none.
    if (r.problem == PhotoProblem::None)
        return QString();
    QString note =
        QStringLiteral("「%1」は").arg(r.fileName) + problemText(r.problem, r.kind, r.pixelSize);
    // Written despite a problem means that only the position was stripped from the original
    // picture data.
    if (r.outcome == ShrinkOutcome::Written)
        note += QStringLiteral("写真はそのままの大きさで、撮影場所（位置情報）だけを削除して"
                               "送ります。");
    else
        note += QStringLiteral("元のファイルのまま送ります。");
    // A file of another kind is no photo: whether it holds a position is not asked of it.
    if (r.outcome == ShrinkOutcome::SendOriginal && !locationWanted &&
        r.problem != PhotoProblem::NotAPhoto)
        note += locationText(r.locationSent);
    return note;
}

// Holds the inputs by reference for a single shrinkPhotoData call and fills `result` as the kind's
// path runs. Each path ends in one call of write or sendOriginal, or leaves by an exception.
struct Work {
    QByteArrayView bytes;
    const ShrinkOptions& options;
    QIODevice& out;
    const CancelCheck& cancelled;
    ShrinkResult result;

    bool locationToRemove() const {
        // Unknown counts too: a position that cannot be ruled out is to be removed.
        return !options.keepLocation && result.locationInOriginal != LocationInFile::Absent;
    }

    void sendOriginal() {
        result.outcome = ShrinkOutcome::SendOriginal;
        result.byteSize = bytes.size();
        // The whole original goes out, so whatever position it had goes with it.
        result.locationSent = result.locationInOriginal;
    }

    void write(const QByteArray& data, bool shrunk, QSize size) {
        // Checked once more before anything reaches `out`, so a run cancelled during encoding
        // writes nothing.
        stopIfCancelled(cancelled);
        result.shrunk = shrunk;
        result.pixelSize = size;
        result.byteSize = data.size();
        // Only a re-encoded file is renamed to .jpg; an original with its position stripped keeps
        // its name.
        if (shrunk)
            result.fileName = jpegName(result.fileName);
        result.locationSent =
            options.keepLocation ? result.locationInOriginal : LocationInFile::Absent;
        // A short write gives OutputFailed with its own note, which run keeps because that note is
        // not empty.
        if (out.write(data) != data.size()) {
            result.outcome = ShrinkOutcome::OutputFailed;
            result.note = QStringLiteral("「%1」を送る用意をする途中で、一時ファイルに書き込め"
                                         "ませんでした（%2）。ディスクの空きを確かめてから、"
                                         "もう一度お試しください。")
                              .arg(result.fileName, out.errorString());
            return;
        }
        result.outcome = ShrinkOutcome::Written;
    }

    void jpeg() {
        const std::optional<JpegLayout> layout = walkJpeg(bytes);
        if (!layout) {
            result.problem = PhotoProblem::Damaged;
            result.locationInOriginal = LocationInFile::Unknown;
            return sendOriginal();
        }
        const PhotoMetadata metadata = readJpegMetadata(bytes, *layout);
        result.locationInOriginal = metadata.location;
        const QSize stored = jpegFrameSize(bytes, *layout);
        result.pixelSize = upright(stored, metadata.orientation);
        // Checked in this order and only the first match is kept; pixelSize is recorded even for a
        // damaged frame.
        if (!stored.isValid() || stored.isEmpty())
            result.problem = PhotoProblem::Damaged;
        else if (pastPhotoLimits(stored))
            result.problem = PhotoProblem::TooLarge;
        else if (layout->scans > photoLimits::kMaxScans)
            result.problem = PhotoProblem::TooManyScans;
        stopIfCancelled(cancelled);

        // Computed on the upright size. An equal result means no shrinking is needed, as with
        // longSide 0 or a picture that already fits.
        const QSize target = shrunkPixelSize(result.pixelSize, options.longSide);
        if (result.problem == PhotoProblem::None && target != result.pixelSize) {
            const JpegDecoded decoded =
                decodeJpeg(bytes, upright(target, metadata.orientation), cancelled);
            switch (decoded.problem) {
            case JpegProblem::None:
                return write(finish(decoded.image, target, metadata.orientation, metadata, options,
                                    cancelled),
                             true, target);
            case JpegProblem::Cancelled:
                throw Cancelled();
            case JpegProblem::Truncated:
                result.problem = PhotoProblem::Truncated;
                break;
            case JpegProblem::TooLarge:
                result.problem = PhotoProblem::TooLarge;
                break;
            case JpegProblem::TooManyScans:
                result.problem = PhotoProblem::TooManyScans;
                break;
            case JpegProblem::Damaged:
            case JpegProblem::Unsupported:
                result.problem = PhotoProblem::Damaged;
                break;
            }
        }
        // Not shrunk: the picture data goes as it is, without the position where asked.
        if (locationToRemove()) {
            // jpegWithoutLocation gives nullopt when nothing changed, and the original is then
            // sent.
            if (const std::optional<QByteArray> without = jpegWithoutLocation(bytes, *layout))
                return write(*without, false, result.pixelSize);
        }
        sendOriginal();
    }

    // Decodes a PNG whole with Qt's reader, bounded by the allocation limit.
    QImage decodePng(QSize size) {
        CancellableDevice device(bytes, cancelled);
        QImageReader reader(&device, "png");
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(false); // turned by the Exif orientation read by Exiv2
        reader.setAllocationLimit(photoLimits::kAllocationLimitMiB);
        QImage image = reader.read();
        stopIfCancelled(cancelled);
        // A decoded size that differs from the IHDR size counts as a failure.
        if (image.isNull() || image.size() != size)
            return QImage();
        return image;
    }

    void png() {
        // The size comes from the IHDR chunk alone, before any decoding.
        const QSize stored = pngSize(bytes);
        const PhotoMetadata metadata = readPngMetadata(bytes);
        result.locationInOriginal = metadata.location;
        result.pixelSize = upright(stored, metadata.orientation);
        if (!stored.isValid())
            result.problem = PhotoProblem::Damaged;
        else if (pastPhotoLimits(stored))
            result.problem = PhotoProblem::TooLarge;
        stopIfCancelled(cancelled);

        const QSize target = shrunkPixelSize(result.pixelSize, options.longSide);
        const bool shrink = target != result.pixelSize;
        // At its own size with a position to drop, the PNG is first rewritten by Exiv2 with its
        // picture data untouched. The rewrite is read back and used only if it now shows Absent.
        if (result.problem == PhotoProblem::None && !shrink && locationToRemove()) {
            if (const std::optional<QByteArray> without = pngWithoutLocation(bytes)) {
                const PhotoMetadata check = readPngMetadata(*without);
                if (check.location == LocationInFile::Absent)
                    return write(*without, false, result.pixelSize);
            }
        }
        // Shrunk, or re-encoded at its own size where its metadata could not be rewritten.
        if (result.problem == PhotoProblem::None && (shrink || locationToRemove())) {
            // `stored` is the IHDR size, which decodePng compares the decoded picture against.
            const QImage image = decodePng(stored);
            if (!image.isNull())
                return write(
                    finish(image, target, metadata.orientation, metadata, options, cancelled), true,
                    target);
            // A failed decode sends the original, position included, and notes the file as
            // damaged.
            result.problem = PhotoProblem::Damaged;
        }
        sendOriginal();
    }

    void heif() {
        HeifReader reader(bytes);
        PhotoMetadata metadata;
        const QByteArray tiff = reader.exifTiff();
        const QByteArray xmp = reader.xmp();
        metadata.location = LocationInFile::Absent;
        // Exif that cannot be decoded makes the position Unknown. Unreadable XMP does so only when
        // it mentions GPS, as for JPEG.
        if (!tiff.isEmpty() && !decodeExif(tiff, metadata))
            metadata.location = LocationInFile::Unknown;
        if (!xmp.isEmpty() && !decodeXmp(xmp, metadata) && xmp.contains("GPS"))
            metadata.location = LocationInFile::Unknown;
        // libheif turns the picture by the file's own transformations; the Exif orientation of a
        // HEIF file only repeats them.
        metadata.orientation = 1;
        // A reader problem makes the position Unknown, whatever the blocks said.
        result.locationInOriginal =
            reader.problem() == HeifProblem::None ? metadata.location : LocationInFile::Unknown;
        result.pixelSize = reader.size();
        switch (reader.problem()) {
        case HeifProblem::None:
            if (pastPhotoLimits(reader.size()))
                result.problem = PhotoProblem::TooLarge;
            break;
        case HeifProblem::TooLarge:
            result.problem = PhotoProblem::TooLarge;
            break;
        case HeifProblem::NoDecoder:
            result.problem = PhotoProblem::NoDecoder;
            break;
        case HeifProblem::Damaged:
            result.problem = PhotoProblem::Damaged;
            break;
        }
        stopIfCancelled(cancelled);
        // Kept as HEIC only at its own size with nothing to remove.
        const bool convert = options.longSide != photoSize::kOriginal || locationToRemove();
        if (result.problem == PhotoProblem::None && convert) {
            const QImage image = reader.decode();
            stopIfCancelled(cancelled);
            if (!image.isNull()) {
                const QSize target = shrunkPixelSize(image.size(), options.longSide);
                // Orientation 1: the decoded picture is already upright.
                return write(finish(image, target, 1, metadata, options, cancelled), true, target);
            }
            // A failed decode becomes NoDecoder if the reader reports that afterwards, and Damaged
            // otherwise.
            result.problem = reader.problem() == HeifProblem::NoDecoder ? PhotoProblem::NoDecoder
                                                                        : PhotoProblem::Damaged;
        }
        sendOriginal();
    }

    void run() {
        result.kind = detectPhotoKind(bytes);
        switch (result.kind) {
        case PhotoKind::Jpeg:
            jpeg();
            break;
        case PhotoKind::Png:
            png();
            break;
        case PhotoKind::Heif:
            heif();
            break;
        case PhotoKind::Other:
            result.problem = PhotoProblem::NotAPhoto;
            result.locationInOriginal = LocationInFile::Unknown;
            sendOriginal();
            break;
        }
        // A note set earlier, by a failed write, is kept.
        if (result.note.isEmpty())
            result.note = noteFor(result, options.keepLocation);
    }
};

} // namespace

// Example: 4000×3000 with longSide 1600 gives 1600×1200, while 1200×900 comes back unchanged, as
// does any size when longSide is 0 or less. Each side is at least 1, so 10000×1 gives 1600×1
// rather than 1600×0.
QSize shrunkPixelSize(QSize upright, int longSide) {
    if (!upright.isValid() || upright.isEmpty() || longSide <= 0 ||
        std::max(upright.width(), upright.height()) <= longSide)
        return upright;
    const QSize fitted = upright.scaled(longSide, longSide, Qt::KeepAspectRatio);
    return QSize(std::max(1, fitted.width()), std::max(1, fitted.height()));
}

// Reports kind, location, orientation, upright size and problem without writing anything, and for
// JPEG and PNG without decoding pixels. A damaged JPEG or any HEIF reader problem returns at once,
// with the other facts left as they are.
PhotoFacts inspectPhoto(QByteArrayView bytes) {
    PhotoFacts facts;
    facts.kind = detectPhotoKind(bytes);
    QSize stored;
    switch (facts.kind) {
    case PhotoKind::Jpeg: {
        const std::optional<JpegLayout> layout = walkJpeg(bytes);
        if (!layout) {
            facts.problem = PhotoProblem::Damaged;
            return facts;
        }
        const PhotoMetadata metadata = readJpegMetadata(bytes, *layout);
        facts.location = metadata.location;
        facts.orientation = metadata.orientation;
        stored = jpegFrameSize(bytes, *layout);
        // TooManyScans may be replaced below by Damaged or TooLarge, which are checked after it.
        if (layout->scans > photoLimits::kMaxScans)
            facts.problem = PhotoProblem::TooManyScans;
        break;
    }
    case PhotoKind::Png: {
        const PhotoMetadata metadata = readPngMetadata(bytes);
        facts.location = metadata.location;
        facts.orientation = metadata.orientation;
        stored = pngSize(bytes);
        break;
    }
    case PhotoKind::Heif: {
        const HeifReader reader(bytes);
        if (reader.problem() == HeifProblem::NoDecoder) {
            facts.problem = PhotoProblem::NoDecoder;
            return facts;
        }
        if (reader.problem() != HeifProblem::None) {
            facts.problem = reader.problem() == HeifProblem::TooLarge ? PhotoProblem::TooLarge
                                                                      : PhotoProblem::Damaged;
            return facts;
        }
        // For HEIF the orientation is not taken from Exif, as in Work::heif.
        PhotoMetadata metadata;
        metadata.location = LocationInFile::Absent;
        const QByteArray tiff = reader.exifTiff();
        const QByteArray xmp = reader.xmp();
        if (!tiff.isEmpty() && !decodeExif(tiff, metadata))
            metadata.location = LocationInFile::Unknown;
        if (!xmp.isEmpty() && !decodeXmp(xmp, metadata) && xmp.contains("GPS"))
            metadata.location = LocationInFile::Unknown;
        facts.location = metadata.location;
        stored = reader.size();
        break;
    }
    case PhotoKind::Other:
        facts.problem = PhotoProblem::NotAPhoto;
        return facts;
    }
    if (!stored.isValid() || stored.isEmpty()) {
        facts.problem = PhotoProblem::Damaged;
        return facts;
    }
    facts.pixelSize = upright(stored, facts.orientation);
    if (pastPhotoLimits(stored))
        facts.problem = PhotoProblem::TooLarge;
    return facts;
}

ShrinkResult shrinkPhotoData(QByteArrayView bytes, const QString& fileName,
                             const ShrinkOptions& options, QIODevice& out,
                             const CancelCheck& cancelled) {
    // Aggregate initialisation: the references bind to the caller's objects, which outlive this
    // call.
    Work work{bytes, options, out, cancelled, {}};
    work.result.fileName = fileName;
    try {
        stopIfCancelled(cancelled);
        work.run();
    } catch (const Cancelled&) {
        // Whatever the run recorded is dropped; only the outcome, the kind and the file name are
        // kept.
        ShrinkResult result;
        result.outcome = ShrinkOutcome::Cancelled;
        result.kind = work.result.kind;
        result.fileName = fileName;
        return result;
    }
    return work.result;
}

ShrinkResult shrinkPhoto(const QString& path, const ShrinkOptions& options, QIODevice& out,
                         const CancelCheck& cancelled) {
    const QString name = QFileInfo(path).fileName();
    const FileRead read = readRegularFile(QFile::encodeName(path).toStdString(),
                                          std::uint64_t(photoLimits::kMaxFileBytes));
    // A failed read means the file was refused, and the refusal's reason leads the note.
    if (!read.ok()) {
        ShrinkResult result;
        result.outcome = ShrinkOutcome::Unreadable;
        result.fileName = name;
        result.note = QString::fromStdString(read.refusal.reason) +
                      QStringLiteral("このファイルは送れません。ファイルを確かめて、選び直して"
                                     "ください。");
        return result;
    }
    // The view points into read.bytes, which lives until shrinkPhotoData returns.
    return shrinkPhotoData(QByteArrayView(read.bytes.data(), qsizetype(read.bytes.size())), name,
                           options, out, cancelled);
}

} // namespace fumikura
