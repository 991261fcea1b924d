// Every picture the windows show is compiled in at the size its place is laid out for.

#include "Look.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

TEST(Artwork, everyPictureHasItsLaidOutSize) {
    const std::pair<const char*, QSize> pictures[] = {
        {"icon.png", {31, 31}},
        {"splash.jpg", {550, 436}},
        {"face-close-small.jpg", {30, 32}},
        {"face-close-large.jpg", {60, 60}},
        {"face-confirm.jpg", {90, 62}},
        {"face-settings.jpg", {90, 61}},
        {"face-wizard.jpg", {90, 60}},
        {"face-send.jpg", {90, 54}},
        {"face-meaning.jpg", {90, 67}},
        {"face-attach.jpg", {90, 57}},
        {"face-kana.jpg", {90, 53}},
        {"face-dictionary.jpg", {84, 51}},
        {"panel-manners.png", {194, 180}},
        {"panel-help.png", {208, 413}},
        {"frame-selection.png", {467, 73}},
        {"banner-wizard.jpg", {250, 168}},
        {"banner-attach.jpg", {200, 128}},
        {"face-viewer.jpg", {100, 61}},
        {"face-exit.jpg", {90, 57}},
    };
    for (const auto& [name, size] : pictures) {
        const QImage image(QStringLiteral(":/assets/") + QLatin1String(name));
        EXPECT_EQ(image.size(), size) << name;
    }
}

TEST(Artwork, panelsAndIconAreTransparentWhereNothingIsDrawn) {
    const std::pair<const char*, QPoint> emptyPoints[] = {
        {"icon.png", {15, 1}},
        {"panel-manners.png", {97, 178}},
        {"panel-help.png", {104, 380}},
        // The selection frame is empty inside, so the edit box it encloses shows through.
        {"frame-selection.png", {233, 36}},
    };
    for (const auto& [name, point] : emptyPoints) {
        const QImage image(QStringLiteral(":/assets/") + QLatin1String(name));
        ASSERT_TRUE(image.hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(image.pixel(point)), 0) << name;
    }
}

} // namespace
