#include "PictureFile.h"

#include "Failure.h"
#include "PictureStructure.h"
#include "RegularFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace fumikura {
namespace {

using namespace pictureLimits;

const QString kFormatsShown =
    QStringLiteral("BMP、アイコン（ICO）、カーソル（CUR）、GIF、JPEG、PNG、WebP、TIFF");

[[noreturn]] void fail(const QString& message) {
    throw Failure(message);
}

// Thrown inside the load once the request's cancel answers true; loadPicture returns the null
// image for it.
struct Cancelled {};

// Whether the load has been given up.
using CancelCheck = std::function<bool()>;

void throwIfCancelled(const CancelCheck& cancelled) {
    if (cancelled())
        throw Cancelled();
}

// The file's bytes as a device for Qt's readers, which fails every read once the load has been
// given up. The readers stop at a failed read: the JPEG decoder takes it for the end of the data
// and finishes what it has at once, the PNG decoder stops with an error. A JPEG is handed over a
// small piece at a time, so that a give-up is seen soon: in a progressive JPEG a scan of a few
// hundred bytes can take a pass over the whole picture. (Qt's JPEG reader takes a QBuffer's bytes
// in one piece and never reads again; its other readers want every read whole.)
class PieceDevice final : public QIODevice {
public:
    PieceDevice(const QByteArray& bytes, qint64 piece, const CancelCheck& cancelled)
        : bytes_(bytes), piece_(piece), cancelled_(cancelled) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (cancelled_())
            return -1;
        const qint64 count = std::min({maxSize, piece_, bytes_.size() - pos()});
        if (count <= 0)
            return 0;
        std::memcpy(data, bytes_.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes_;
    const qint64 piece_;
    const CancelCheck& cancelled_;
};

// The size, in device pixels, at which a picture that stands `upright` is shown for `request`;
// the invalid size where it is shown at its own size.
QSize shownSize(QSize upright, const PictureRequest& request) {
    const QSize area = request.fitWithin;
    if (area.isEmpty() || !upright.isValid() ||
        (upright.width() <= area.width() && upright.height() <= area.height()))
        return QSize();
    // Whole device-independent pixels first, so that the image's own size at its ratio is them.
    const QSizeF exact = QSizeF(upright).scaled(QSizeF(area), Qt::KeepAspectRatio);
    const QSize fitted(std::max(1, qRound(exact.width())), std::max(1, qRound(exact.height())));
    return (QSizeF(fitted) * request.devicePixelRatio).toSize();
}

bool tooLarge(qint64 width, qint64 height) {
    return width > kMaxSide || height > kMaxSide || width * height > kMaxPixels;
}

[[noreturn]] void failTooLarge(const QString& path, qint64 width, qint64 height) {
    fail(QStringLiteral("「%1」の画像は大きすぎるため（%2 × %3 ピクセル）、表示できません。"
                        "表示できるのは、縦横それぞれ %4 ピクセル以内で、合わせて %5 万画素までの"
                        "画像です。")
             .arg(path)
             .arg(width)
             .arg(height)
             .arg(kMaxSide)
             .arg(kMaxPixels / 10000));
}

[[noreturn]] void failFileTooLarge(const QString& path, qint64 bytes) {
    fail(QStringLiteral("「%1」はファイルが大きすぎるため（%2）、表示できません。"
                        "表示できるのは %3 までのファイルです。")
             .arg(path, QString::fromStdString(sizeText(std::uint64_t(bytes), SizeRounding::up)),
                  QString::fromStdString(
                      sizeText(std::uint64_t(kMaxFileBytes), SizeRounding::down))));
}

// The file's bytes, after the checks that need no reading: that the path names a regular file of
// a size the preview takes.
QByteArray readPictureFile(const QString& path, const CancelCheck& cancelled) {
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("「%1」が見つかりません。ファイルの場所と名前を確かめてから、"
                            "もう一度お試しください。")
                 .arg(path));
    if (info.isDir())
        fail(QStringLiteral("「%1」はフォルダーのため、画像として表示できません。"
                            "「参照」ボタンで、フォルダーの中の画像ファイルを選んでください。")
                 .arg(path));
    // A device or a named pipe could block the read for ever, or never end.
    if (!info.isFile())
        fail(QStringLiteral("「%1」は普通のファイルではない（装置や名前付きパイプなど）ため、"
                            "画像として表示できません。画像ファイルを選んでください。")
                 .arg(path));
    if (info.size() > kMaxFileBytes)
        failFileTooLarge(path, info.size());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            fail(QStringLiteral("「%1」を読む権限がないため、画像を表示できません。"
                                "ファイルの読み取りの権限を確かめてください。")
                     .arg(path));
        fail(QStringLiteral("「%1」を開けなかったため、画像を表示できません。"
                            "ファイルがほかのプログラムで使われていないか確かめてから、"
                            "もう一度お試しください。")
                 .arg(path));
    }
    // One byte more than the file holds tells whether it has grown past the limit since it was
    // measured. It is read in pieces, so that a load given up stops soon on a slow disk.
    const qint64 wanted = std::min(file.size(), kMaxFileBytes) + 1;
    constexpr qint64 kPiece = qint64(4) * 1024 * 1024;
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 got = 0;
    while (got < wanted) {
        throwIfCancelled(cancelled);
        const qint64 count = file.read(bytes.data() + got, std::min(wanted - got, kPiece));
        if (count < 0 || file.error() != QFileDevice::NoError)
            fail(QStringLiteral("「%1」を読み込む途中で問題が起きたため、画像を表示できません。"
                                "ファイルのあるディスクや接続を確かめてから、もう一度お試し"
                                "ください。")
                     .arg(path));
        if (count == 0)
            break;
        got += count;
    }
    bytes.truncate(got);
    if (bytes.size() > kMaxFileBytes)
        failFileTooLarge(path, bytes.size());
    if (bytes.isEmpty())
        fail(QStringLiteral("「%1」は中身が空のファイルのため、画像として表示できません。"
                            "画像ファイルを選んでください。")
                 .arg(path));
    return bytes;
}

[[noreturn]] void failDamaged(const QString& path, PictureFormat format) {
    fail(QStringLiteral("「%1」は%2の画像ファイルですが、中身が壊れているため表示できません。"
                        "元の画像をもう一度保存するかコピーしてから、お試しください。")
             .arg(path, displayName(format)));
}

QImage loadPictureFile(const QString& path, const PictureRequest& request,
                       const CancelCheck& cancelled) {
    const QByteArray bytes = readPictureFile(path, cancelled);

    const PictureFormat format = sniffPictureFormat(bytes);
    if (format == PictureFormat::Unknown)
        fail(QStringLiteral("「%1」は画像ファイルではないか、表示できない形式のため、"
                            "表示できません。表示できる形式は %2 です。")
                 .arg(path, kFormatsShown));
    if (format == PictureFormat::Metafile || format == PictureFormat::EnhancedMetafile)
        fail(QStringLiteral("「%1」は%2の図のため、表示できません。この形式の表示には"
                            "対応していません。図を作ったソフトで PNG か JPEG の画像として"
                            "保存し直してから、お試しください。")
                 .arg(path, displayName(format)));

    // The headers are judged before any pixel is decoded: a few bytes can declare a picture of
    // gigabytes.
    const PictureStructure structure = inspectPicture(format, bytes);
    if (structure.damaged)
        failDamaged(path, format);
    if (tooLarge(structure.declaredWidth, structure.declaredHeight))
        failTooLarge(path, structure.declaredWidth, structure.declaredHeight);
    if (structure.scans > kMaxScans)
        fail(QStringLiteral(
                 "「%1」は JPEG の画像ファイルですが、画像を少しずつ重ねて描くための区切り"
                 "（スキャン）が %2 個もあり、ふつうの写真（多くても数十個）よりけた違いに"
                 "多いため、表示できません。読み込みに何分もかかるように作られたファイルか、"
                 "壊れたファイルのおそれがあります。元の写真を、撮った機器や作ったソフトで"
                 "保存し直してから、お試しください。")
                 .arg(path)
                 .arg(structure.scans));
    if (structure.truncated)
        fail(QStringLiteral("「%1」は%2の画像ファイルですが、データが途中で切れているため表示"
                            "できません。ファイルのコピーやダウンロードが最後まで終わっているか"
                            "確かめてください。")
                 .arg(path, displayName(format)));

    const qint64 piece = format == PictureFormat::Jpeg ? 1024 : bytes.size();
    PieceDevice device(bytes, piece, cancelled);
    QImageReader reader(&device, readerFormatName(format));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    // The last guard: Qt's reader refuses any picture that would need more than this.
    reader.setAllocationLimit(kAllocationLimitMiB);
    const QSize size = reader.size();
    const bool sizeKnown = size.isValid();
    if (sizeKnown && tooLarge(size.width(), size.height()))
        failTooLarge(path, size.width(), size.height());

    // The size the picture is shown at is judged on the picture as it stands: a quarter turn
    // swaps its width and height.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = shownSize(quarterTurn ? size.transposed() : size, request);
    // The JPEG decoder scales by eighths as it decodes (libjpeg's DCT scaling), to the nearest
    // eighth at or above the size asked for, and Qt's reader takes it on to that size smoothly;
    // the size asked for is the stored picture's, before its turn.
    if (shown.isValid() && format == PictureFormat::Jpeg)
        reader.setScaledSize(quarterTurn ? shown.transposed() : shown);

    throwIfCancelled(cancelled);
    QImage image = reader.read();
    throwIfCancelled(cancelled);
    if (image.isNull()) {
        if (sizeKnown)
            failDamaged(path, format);
        fail(QStringLiteral("「%1」は%2の画像ファイルですが、中身が壊れているか画像が大きすぎる"
                            "ため、表示できません。表示できるのは、縦横それぞれ %3 ピクセル以内で、"
                            "合わせて %4 万画素までの画像です。")
                 .arg(path, displayName(format))
                 .arg(kMaxSide)
                 .arg(kMaxPixels / 10000));
    }
    if (tooLarge(image.width(), image.height()))
        failTooLarge(path, image.width(), image.height());
    // Where the reader could not tell the size beforehand, the decoded picture says it.
    const QSize fitted = sizeKnown ? shown : shownSize(image.size(), request);
    if (fitted.isValid()) {
        if (image.size() != fitted)
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(request.devicePixelRatio);
    }
    return image;
}

} // namespace

QImage loadPicture(const QString& path, const PictureRequest& request) {
    if (path.isEmpty())
        return QImage();
    const CancelCheck cancelled = [&request] { return request.cancelled && request.cancelled(); };
    try {
        return loadPictureFile(path, request, cancelled);
    } catch (const Cancelled&) {
        return QImage();
    }
}

} // namespace fumikura
