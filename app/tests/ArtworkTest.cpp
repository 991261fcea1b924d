// Every picture the windows show is compiled in, decoded, at the size its place is laid out for
// and again with twice the pixels for screens scaled to 200 %, pixel for pixel what the committed
// artwork holds; the lookup gives the one made for the screen's device pixel ratio.

#include "Look.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace fumikura;

namespace {

TEST(Artwork, everyPictureHasItsLaidOutSizeAndTheCommittedPixels) {
    const std::tuple<const char*, const char*, QSize> pictures[] = {
        {"icon", "png", {31, 31}},
        {"face-close-small", "jpg", {30, 32}},
        {"face-close-large", "jpg", {60, 60}},
        {"face-confirm", "jpg", {90, 62}},
        {"face-settings", "jpg", {90, 61}},
        {"face-wizard", "jpg", {90, 60}},
        {"face-send", "jpg", {90, 54}},
        {"face-meaning", "jpg", {90, 67}},
        {"face-attach", "jpg", {90, 57}},
        {"face-kana", "jpg", {90, 53}},
        {"face-dictionary", "jpg", {84, 51}},
        {"panel-manners", "png", {194, 180}},
        {"panel-help", "png", {208, 413}},
        {"frame-selection", "png", {467, 73}},
        {"banner-wizard", "jpg", {250, 168}},
        {"banner-attach", "jpg", {200, 128}},
        {"face-viewer", "jpg", {100, 61}},
        {"face-exit", "jpg", {90, 57}},
    };
    for (const auto& [name, extension, size] : pictures) {
        for (const auto& [ratio, suffix] : {std::pair{1, ""}, std::pair{2, "@2x"}}) {
            const QPixmap pixmap = artwork(QLatin1String(name), ratio);
            const QImage shown = pixmap.toImage();
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio) << name << suffix;
            EXPECT_EQ(shown.size(), size * ratio) << name << suffix;
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size)) << name << suffix;
            QImage committed(
                QStringLiteral(FUMIKURA_ASSETS_DIR "/%1%2.%3").arg(name, suffix, extension));
            ASSERT_FALSE(committed.isNull()) << name << suffix;
            committed = committed.convertToFormat(shown.format());
            committed.setDevicePixelRatio(ratio);
            EXPECT_EQ(shown, committed) << name << suffix;
        }
    }
}

// The 2x picture is the same drawing as the 1x one: averaged down to 1x it differs from it only by
// the detail that the 1x pixels cannot hold (a picture drawn elsewhere or at another scale differs
// by far more).
TEST(Artwork, twiceThePixelsShowTheSameDrawing) {
    for (const char* name :
         {"icon", "face-close-small", "face-kana", "face-send", "panel-manners", "panel-help",
          "frame-selection", "banner-wizard", "banner-attach", "face-viewer"}) {
        const QImage one = artwork(QLatin1String(name), 1)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage two = artwork(QLatin1String(name), 2)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(two.size(), one.size() * 2) << name;
        double difference = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                int sum[4] = {};
                for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                    const QRgb p = two.pixel(2 * x + d.x(), 2 * y + d.y());
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
                }
                const QRgb p = one.pixel(x, y);
                difference += std::abs(sum[0] / 4 - qRed(p)) + std::abs(sum[1] / 4 - qGreen(p)) +
                              std::abs(sum[2] / 4 - qBlue(p)) + std::abs(sum[3] / 4 - qAlpha(p));
            }
        }
        EXPECT_LT(difference / (one.width() * one.height() * 4), 6.0) << name;
    }
}

// At ratios between (150 %) and above (300 %) the 2x picture is scaled smoothly to the device
// pixels of the ratio, so that nothing is stretched pixel by pixel on screen; at 1 and below the
// 1x picture is shown as it is.
TEST(Artwork, otherRatiosGetThePictureScaledToTheirPixels) {
    const std::tuple<qreal, qreal, QSize> cases[] = {
        {0.75, 1, {90, 54}},
        {1.25, 1.25, {113, 68}},
        {1.5, 1.5, {135, 81}},
        {3, 3, {270, 162}},
    };
    for (const auto& [ratio, expectedRatio, pixels] : cases) {
        const QPixmap face = artwork(QStringLiteral("face-send"), ratio);
        EXPECT_EQ(face.devicePixelRatio(), expectedRatio) << ratio;
        EXPECT_EQ(face.size(), pixels) << ratio;
        EXPECT_EQ(face.deviceIndependentSize().toSize(), QSize(90, 54)) << ratio;
    }
}

// At 100 % the icon holds the 1x picture only, so that the 2x one is never read in (the windows at
// 200 % are tested with the scaled screen).
TEST(Artwork, theIconAtOneToOneHoldsThePictureDrawnForIt) {
    ASSERT_EQ(artworkPixelRatio(), 1.0);
    const QIcon icon = artworkIcon(QStringLiteral("icon"));
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(31, 31)});
    EXPECT_EQ(icon.pixmap(QSize(31, 31), 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied),
              artwork(QStringLiteral("icon"), 1)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(Artwork, titleArtIsDecodedAtItsSizeForTheRatio) {
    const std::tuple<qreal, QSize> cases[] = {{1, {550, 436}}, {2, {1100, 872}}, {1.5, {825, 654}}};
    for (const auto& [ratio, pixels] : cases) {
        const QImage art = decodeArtwork(QStringLiteral("splash.jpg"), ratio);
        EXPECT_EQ(art.size(), pixels) << ratio;
        EXPECT_EQ(art.devicePixelRatio(), ratio) << ratio;
    }
}

TEST(Artwork, panelsAndIconAreTransparentWhereNothingIsDrawn) {
    const std::pair<const char*, QPoint> emptyPoints[] = {
        {"icon", {15, 1}},
        {"panel-manners", {97, 178}},
        {"panel-help", {104, 380}},
        // The selection frame is empty inside, so the edit box it encloses shows through.
        {"frame-selection", {233, 36}},
    };
    for (const auto& [name, point] : emptyPoints) {
        for (int ratio : {1, 2}) {
            const QImage image = artwork(QLatin1String(name), ratio).toImage();
            ASSERT_TRUE(image.hasAlphaChannel()) << name;
            EXPECT_EQ(qAlpha(image.pixel(point * ratio)), 0) << name << ratio;
        }
    }
}

TEST(Artwork, unknownNameIsALogicError) {
    EXPECT_THROW(artwork(QStringLiteral("no-such-picture")), std::logic_error);
    EXPECT_THROW(artwork(QStringLiteral("no-such-picture"), 2), std::logic_error);
}

} // namespace
