/*
 * Checks that the bytes are HEIF, lets HeifReader read its boxes, and turns each HeifProblem into
 * a Failure with a Japanese message before any pixel is decoded. It then works out the
 * device-pixel size to show, tries a stored thumbnail of at least that size, falls back to the
 * whole picture, scales to the exact size and converts to sRGB. The path overload reads the file
 * under the file-size cap and hands its bytes, with the path as the name, to the bytes overload.
 */
#include "HeifPicture.h"

#include "Failure.h"
#include "HeifDecoder.h"
#include "PhotoKind.h"
#include "RegularFiles.h"

#include <QColorSpace>
#include <QFile>

namespace fumikura {

QImage loadHeifPreview(QByteArrayView bytes, const QString& name, QSize fitWithin,
                       qreal devicePixelRatio, const CancelCheck& cancelled) {
    if (detectPhotoKind(bytes) != PhotoKind::Heif)
        throw Failure(
            QStringLiteral("「%1」は HEIC（HEIF）の写真ではないため、表示できません。").arg(name));
    HeifReader reader(bytes);
    const auto failDamaged = [&] {
        throw Failure(QStringLiteral("「%1」は HEIC の写真ですが、中身が壊れているため表示"
                                     "できません。元の写真をもう一度コピーしてから、お試し"
                                     "ください。")
                          .arg(name));
    };
    const auto failNoDecoder = [&] {
        throw Failure(QStringLiteral("「%1」は HEIC の写真ですが、このパソコンでは読み込めない"
                                     "形式で保存されているため、表示できません。")
                          .arg(name));
    };
    const auto failTooLarge = [&](QSize size) {
        throw Failure(QStringLiteral("「%1」の画像は大きすぎるため（%2 × %3 ピクセル）、表示"
                                     "できません。表示できるのは、縦横それぞれ %4 ピクセル以内で、"
                                     "合わせて %5 万画素までの画像です。")
                          .arg(name)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(photoLimits::kMaxSide)
                          .arg(photoLimits::kMaxPixels / 10000));
    };
    // Every case except None throws through its lambda, so the breaks are never reached.
    switch (reader.problem()) {
    case HeifProblem::None:
        break;
    case HeifProblem::TooLarge:
        failTooLarge(reader.size());
        break;
    case HeifProblem::NoDecoder:
        failNoDecoder();
        break;
    case HeifProblem::Damaged:
        failDamaged();
        break;
    }
    // libheif's own limit is looser than photoLimits, so the size from the boxes is judged here,
    // before decoding.
    if (pastPhotoLimits(reader.size()))
        failTooLarge(reader.size());
    if (cancelled && cancelled())
        return QImage();

    // The size shown, in device pixels; invalid where the picture keeps its own size.
    QSize shown;
    const QSize size = reader.size();
    // Example: a 4000×3000 picture in 800×800 at ratio 2 gives exact 800×600 and fitted 800×600,
    // so shown is 1600×1200.
    if (!fitWithin.isEmpty() &&
        (size.width() > fitWithin.width() || size.height() > fitWithin.height())) {
        const QSizeF exact = QSizeF(size).scaled(QSizeF(fitWithin), Qt::KeepAspectRatio);
        const QSize fitted(std::max(1, qRound(exact.width())), std::max(1, qRound(exact.height())));
        // boundedTo keeps a high ratio from asking for more pixels than the picture has.
        shown = (QSizeF(fitted) * devicePixelRatio).toSize().boundedTo(size);
    }
    QImage image = shown.isValid() ? reader.decodeThumbnail(shown) : QImage();
    // decodeThumbnail leaves problem() as it was, so a failure checked below comes from decode().
    if (image.isNull())
        image = reader.decode();
    if (cancelled && cancelled())
        return QImage();
    if (image.isNull()) {
        if (reader.problem() == HeifProblem::NoDecoder)
            failNoDecoder();
        failDamaged();
    }
    if (shown.isValid()) {
        // shown already has the picture's proportions, so the exact size is applied.
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(devicePixelRatio);
    }
    const QColorSpace srgb(QColorSpace::SRgb);
    // An image without a colour space is left as it is.
    if (image.colorSpace().isValid() && image.colorSpace() != srgb)
        image.convertToColorSpace(srgb);
    return image;
}

QImage loadHeifPreview(const QString& path, QSize fitWithin, qreal devicePixelRatio,
                       const CancelCheck& cancelled) {
    const FileRead read = readRegularFile(QFile::encodeName(path).toStdString(),
                                          std::uint64_t(photoLimits::kMaxFileBytes));
    if (!read.ok())
        throw Failure(QString::fromStdString(read.refusal.reason) +
                      QStringLiteral("画像を表示できません。"));
    return loadHeifPreview(QByteArrayView(read.bytes.data(), qsizetype(read.bytes.size())), path,
                           fitWithin, devicePixelRatio, cancelled);
}

} // namespace fumikura
