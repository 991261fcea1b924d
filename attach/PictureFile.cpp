#include "PictureFile.h"

#include "Failure.h"
#include "PictureStructure.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace fumikura {
namespace {

using namespace pictureLimits;

const QString kFormatsShown =
    QStringLiteral("BMP、アイコン（ICO）、カーソル（CUR）、GIF、JPEG、PNG、WebP、TIFF");

[[noreturn]] void fail(const QString& message) {
    throw Failure(message);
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
    fail(QStringLiteral("「%1」はファイルが大きすぎるため（%2 MB）、表示できません。"
                        "表示できるのは %3 MB までのファイルです。")
             .arg(path)
             .arg((bytes + 1024 * 1024 - 1) / (1024 * 1024))
             .arg(kMaxFileBytes / (1024 * 1024)));
}

// The file's bytes, after the checks that need no reading: that the path names a regular file of
// a size the preview takes.
QByteArray readPictureFile(const QString& path) {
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
    // measured. (QFile::read sets aside as much memory as it is asked for, so no more is asked.)
    QByteArray bytes = file.read(std::min(file.size(), kMaxFileBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("「%1」を読み込む途中で問題が起きたため、画像を表示できません。"
                            "ファイルのあるディスクや接続を確かめてから、もう一度お試しください。")
                 .arg(path));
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

} // namespace

QImage loadPicture(const QString& path) {
    if (path.isEmpty())
        return QImage();
    QByteArray bytes = readPictureFile(path);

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
    if (structure.truncated)
        fail(QStringLiteral("「%1」は%2の画像ファイルですが、データが途中で切れているため表示"
                            "できません。ファイルのコピーやダウンロードが最後まで終わっているか"
                            "確かめてください。")
                 .arg(path, displayName(format)));

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, readerFormatName(format));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // The last guard: Qt's reader refuses any picture that would need more than this.
    reader.setAllocationLimit(kAllocationLimitMiB);
    const QSize size = reader.size();
    const bool sizeKnown = size.isValid();
    if (sizeKnown && tooLarge(size.width(), size.height()))
        failTooLarge(path, size.width(), size.height());

    QImage image = reader.read();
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
    return image;
}

} // namespace fumikura
