// The HEIC preview: fitted, upright, from a stored thumbnail when one is large enough; refused
// with a message that names the file when it cannot be shown.

#include "Failure.h"
#include "HeifPicture.h"
#include "PhotoFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fumikura;
using namespace fumikura::testing;

namespace {

// What quadrantsSeen returns for a picture seen upright: each of the four colours sits in the
// quadrant where quadrants drew it.
const std::array<int, 4> kUpright = {0, 1, 2, 3};

} // namespace

// The pixels are stored turned, as storedFor does for Exif orientation 8 (768 by 1024), and the
// HEIF orientation is expected to turn them back to 1024 by 768. Fitted into 400 by 400 that gives
// 400 by 300, a device pixel ratio of 2 doubles this to 800 by 600, and an empty size keeps the
// picture's own size.
TEST(HeifPreview, fittedAndUprightAtTheScreensRatio) {
    const QByteArray heic =
        heicOf(storedFor(quadrants(1024, 768), 8), {}, heif_orientation_rotate_270_cw);
    const QImage one = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize(400, 400));
    EXPECT_EQ(one.size(), QSize(400, 300));
    EXPECT_EQ(quadrantsSeen(one), kUpright);

    const QImage two = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize(400, 400), 2.0);
    EXPECT_EQ(two.size(), QSize(800, 600));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);

    const QImage own = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize());
    EXPECT_EQ(own.size(), QSize(1024, 768));
}

// The thumbnail here is grey, unlike the picture, so that it shows which one was decoded.
TEST(HeifPreview, storedThumbnailServesWhenLargeEnough) {
    QImage grey(320, 240, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const QByteArray heic = heicOf(quadrants(1280, 960), {}, heif_orientation_normal, grey);

    // 200 by 150 fits inside the 320 by 240 thumbnail, so the thumbnail is what is decoded and its
    // grey shows at any point.
    const QImage small = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize(200, 150));
    EXPECT_EQ(small.size(), QSize(200, 150));
    EXPECT_NEAR(qGray(small.pixel(50, 40)), 128, 12);

    // 400 by 300 is past the thumbnail, so the full picture is decoded and its four colours show
    // in place.
    const QImage large = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize(400, 300));
    EXPECT_EQ(large.size(), QSize(400, 300));
    EXPECT_EQ(quadrantsSeen(large), kUpright);
}

// Each cut or foreign input must throw a Failure whose message quotes the given name in 「」. The
// path overload, given a file never created in the temporary folder, must name the whole path.
TEST(HeifPreview, refusalsNameTheFile) {
    const QByteArray heic = heicOf(quadrants(256, 192));
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", heic.first(heic.size() / 2)},
        {"a JPEG", written(quadrants(64, 64), "jpeg")},
        {"its boxes only", heic.first(200)},
    };
    for (const auto& c : cases) {
        try {
            loadHeifPreview(c.bytes, QStringLiteral("写真.heic"), QSize(100, 100));
            ADD_FAILURE() << c.name << ": shown";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(QStringLiteral("「写真.heic」"))) << c.name;
        }
    }
    const QString gone = dir.filePath(QStringLiteral("gone.heic"));
    try {
        loadHeifPreview(gone, QSize(100, 100));
        ADD_FAILURE() << "a missing file was shown";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(gone));
    }
}

TEST(HeifPreview, cancelGivesTheNullImage) {
    const QByteArray heic = heicOf(quadrants(256, 192));
    // The check answers true from its first ask when cancelAt is 0 and from its second when it is
    // 1. Either way the preview must come back as a null image rather than throw.
    for (int cancelAt = 0; cancelAt < 2; ++cancelAt) {
        int asked = 0;
        const QImage image = loadHeifPreview(heic, QStringLiteral("a.heic"), QSize(100, 100), 1.0,
                                             [&] { return asked++ >= cancelAt; });
        EXPECT_TRUE(image.isNull()) << cancelAt;
    }
}
