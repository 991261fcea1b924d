// Every picture the windows show is compiled in, decoded, at the size its place is laid out for,
// and pixel for pixel what the committed artwork holds.

#include "Look.h"

#include <QDir>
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
        const QImage shown = artwork(QLatin1String(name)).toImage();
        EXPECT_EQ(shown.size(), size) << name;
        QImage committed(QStringLiteral(FUMIKURA_ASSETS_DIR "/%1.%2").arg(name, extension));
        ASSERT_FALSE(committed.isNull()) << name;
        committed = committed.convertToFormat(shown.format());
        EXPECT_EQ(shown, committed) << name;
    }
}

TEST(Artwork, titleArtIsDecodedAtItsSize) {
    EXPECT_EQ(decodeArtwork(QStringLiteral("splash.jpg")).size(), QSize(550, 436));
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
        const QImage image = artwork(QLatin1String(name)).toImage();
        ASSERT_TRUE(image.hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(image.pixel(point)), 0) << name;
    }
}

TEST(Artwork, unknownNameIsALogicError) {
    EXPECT_THROW(artwork(QStringLiteral("no-such-picture")), std::logic_error);
}

} // namespace
