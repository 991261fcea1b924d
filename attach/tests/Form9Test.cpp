// The picture preview: the viewer button of the attachment window shows the preview window first,
// then, once it has loaded on another thread, the picture named in the path box: at its own size
// when it fits, fitted whole when it is larger; failures are reported with the window already up
// and still showing what it showed before; closing the window gives a load up at once.

#include "Form9.h"

#include "Form4.h"
#include "ImageControl.h"
#include "Look.h"
#include "PictureButton.h"
#include "PictureFiles.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace fumikura;
using namespace fumikura::testing;

namespace {

// Records, with each failure reported, what the preview window showed at that moment.
class PreviewPlatform : public TestPlatform {
public:
    struct Seen {
        bool visible = false;
        QImage picture;
    };
    void showError(QWidget* parent, const QString& text) override {
        TestPlatform::showError(parent, text);
        Seen seen;
        if (Form9* preview = windows ? windows->find<Form9>() : nullptr) {
            seen.visible = preview->isVisible();
            seen.picture = preview->Image1->picture().toImage();
        }
        seenAtErrors.append(seen);
    }
    WindowSet* windows = nullptr;
    QList<Seen> seenAtErrors;
};

class Form9Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.windows = &windows_;
        windows_.show<Form4>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(attach()));
    }
    Form4* attach() const { return windows_.find<Form4>(); }
    Form9* preview() const { return windows_.find<Form9>(); }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Presses the viewer button for `path`, and returns without waiting for the load.
    void startPreview(const QString& path) {
        attach()->Text1->setText(path);
        QTest::mouseClick(attach()->Command4, Qt::LeftButton);
    }
    // Presses the viewer button for `path`, and waits until the load has ended.
    void previewPath(const QString& path) {
        startPreview(path);
        ASSERT_NE(preview(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview()->loading(); }, 20000));
    }
    QImage shownPicture() const { return preview()->Image1->picture().toImage(); }

    QTemporaryDir dir_;
    PreviewPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(Form9Test, previewWindowHasItsPlaceSizeAndCloseButton) {
    previewPath(QString());
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_EQ(preview()->size(), QSize(459, 351));
    EXPECT_EQ(preview()->geometry().topLeft(), QPoint(464, 321));
    EXPECT_EQ(preview()->windowTitle(), QStringLiteral("Fumikura"));
    EXPECT_EQ(preview()->Image1->geometry(), twips(0, 0, 6855, 4335));
    EXPECT_TRUE(preview()->Image1->picture().isNull());
    EXPECT_EQ(preview()->Command1->geometry(), twips(2520, 4440, 1335, 855));
    EXPECT_EQ(preview()->Command1->face().toImage(),
              artwork(QStringLiteral("face-exit")).toImage());
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form9Test, phonePhotoIsFittedWholeFromTheCornerWithTheButtonInFront) {
    // 4032 × 3024 into the 457 × 289 area: 385 × 289, the proportions kept.
    const int w = 4032, h = 3024;
    previewPath(write(QStringLiteral("運動会.jpg"), encoded(testPicture(w, h), "jpeg")));
    ASSERT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_EQ(preview()->Image1->geometry(), QRect(0, 0, 385, 289));
    EXPECT_EQ(preview()->size(), QSize(459, 351));

    // Every corner of the photo is on the screen.
    const QImage window = preview()->grab().toImage();
    auto near = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue())}) <= 8;
    };
    EXPECT_TRUE(near(window.pixelColor(0, 0), testColour(w, h, 0, 0)));
    EXPECT_TRUE(near(window.pixelColor(384, 0), testColour(w, h, w - 1, 0)));
    EXPECT_TRUE(near(window.pixelColor(384, 288), testColour(w, h, w - 1, h - 1)));
    EXPECT_EQ(window.pixelColor(420, 100), preview()->palette().color(QPalette::Window));
    // The close button lies over the picture's stacking and takes the click.
    const QPoint button = preview()->Command1->geometry().center();
    EXPECT_EQ(preview()->childAt(button), preview()->Command1);
    EXPECT_LT(preview()->children().indexOf(preview()->Image1),
              preview()->children().indexOf(preview()->Command1));
    QTest::mouseClick(preview()->Command1, Qt::LeftButton);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_NE(attach(), nullptr);
}

TEST_F(Form9Test, closingThePreviewOrAskingForAnotherPictureGivesASlowLoadUp) {
    // 3000 × 2000 pixels and 100 scans, each a pass over the whole picture.
    const QString slow = write(QStringLiteral("slow.jpg"),
                               withLastScanRepeated(progressiveJpeg(testPicture(3000, 2000)), 90));
    const QString small = write(QStringLiteral("small.png"), encoded(testPicture(64, 48), "png"));

    // Another picture asked for meanwhile: the slow one never shows.
    startPreview(slow);
    ASSERT_TRUE(preview()->loading());
    EXPECT_EQ(preview()->cursor().shape(), Qt::BusyCursor);
    previewPath(small);
    EXPECT_EQ(preview()->Image1->geometry(), QRect(0, 0, 64, 48));
    EXPECT_EQ(preview()->cursor().shape(), Qt::ArrowCursor);

    // The preview closed while the load runs: the click is taken at once, and the load's end
    // reaches no window.
    startPreview(slow);
    ASSERT_TRUE(preview()->loading());
    QTest::mouseClick(preview()->Command1, Qt::LeftButton);
    EXPECT_EQ(preview(), nullptr);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(Form9Test, smallPictureSitsInTheCornerOfAWindowThatKeepsItsSize) {
    previewPath(write(QStringLiteral("stamp.gif"), gifFile(20, 12)));
    ASSERT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
    EXPECT_EQ(preview()->Image1->geometry(), QRect(0, 0, 20, 12));
    EXPECT_EQ(preview()->size(), QSize(459, 351));
    const QImage window = preview()->grab().toImage();
    EXPECT_EQ(window.pixelColor(0, 0), gifColour(0, 0));
    EXPECT_EQ(window.pixelColor(19, 11), gifColour(19, 11));
    // Beyond the picture, the window's own colour.
    const QColor background = preview()->palette().color(QPalette::Window);
    EXPECT_EQ(window.pixelColor(20, 0), background);
    EXPECT_EQ(window.pixelColor(0, 12), background);
    EXPECT_EQ(window.pixelColor(300, 200), background);
}

TEST_F(Form9Test, secondPreviewReplacesThePictureInTheSameWindow) {
    previewPath(write(QStringLiteral("first.png"), encoded(testPicture(640, 480), "png")));
    Form9* first = preview();
    ASSERT_NE(first, nullptr);
    const QString second = write(QStringLiteral("second.bmp"), rle8BitmapFile(30, 40));
    attach()->activateWindow();
    previewPath(second);
    EXPECT_EQ(preview(), first);
    EXPECT_EQ(preview()->Image1->geometry(), QRect(0, 0, 30, 40));
    EXPECT_EQ(shownPicture().pixelColor(29, 39), gifColour(29, 39));
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview()));
    // The preview never changes the path box.
    EXPECT_EQ(attach()->Text1->text(), second);
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form9Test, emptyPathClearsThePreviewWithoutAMessage) {
    previewPath(write(QStringLiteral("a.png"), encoded(testPicture(64, 48), "png")));
    ASSERT_FALSE(preview()->Image1->picture().isNull());
    previewPath(QString());
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_TRUE(preview()->Image1->picture().isNull());
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form9Test, failuresAreReportedWithThePreviewUpAndItsPreviousPictureKept) {
    QByteArray corrupt = encoded(testPicture(64, 48), "jpeg");
    corrupt = corrupt.left(corrupt.size() / 3);
    const QString paths[] = {
        dir_.filePath(QStringLiteral("ない.png")),
        dir_.path(),
        write(QStringLiteral("壊れた.jpg"), corrupt),
        write(QStringLiteral("bomb.png"), pngDeclaring(100000, 100000)),
        write(QStringLiteral("memo.txt"), "メモ"),
    };

    // On a newly created preview window: it is up, and empty, when the failure is reported.
    previewPath(paths[0]);
    ASSERT_EQ(platform_.seenAtErrors.size(), 1);
    EXPECT_TRUE(platform_.seenAtErrors[0].visible);
    EXPECT_TRUE(platform_.seenAtErrors[0].picture.isNull());
    EXPECT_TRUE(platform_.errors[0].contains(paths[0]));

    // With a picture shown: every failure leaves it in place.
    const QImage shown = testPicture(64, 48);
    previewPath(write(QStringLiteral("shown.png"), encoded(shown, "png")));
    ASSERT_EQ(platform_.errors.size(), 1);
    for (const QString& path : paths) {
        platform_.seenAtErrors.clear();
        platform_.errors.clear();
        previewPath(path);
        ASSERT_EQ(platform_.errors.size(), 1) << path.toStdString();
        EXPECT_TRUE(platform_.errors[0].contains(QStringLiteral("「%1」").arg(path)))
            << platform_.errors[0].toStdString();
        EXPECT_TRUE(platform_.seenAtErrors[0].visible);
        EXPECT_EQ(platform_.seenAtErrors[0].picture.convertToFormat(QImage::Format_RGB32), shown);
        EXPECT_EQ(shownPicture().convertToFormat(QImage::Format_RGB32), shown);
        EXPECT_EQ(preview()->Image1->geometry(), QRect(0, 0, 64, 48));
        EXPECT_EQ(attach()->Text1->text(), path);
    }
}

TEST_F(Form9Test, closingEitherWindowLeavesTheOtherAsItIs) {
    const QString path = write(QStringLiteral("a.png"), encoded(testPicture(64, 48), "png"));
    previewPath(path);
    // Closing the attachment window leaves the preview and its picture.
    QTest::mouseClick(attach()->Command3, Qt::LeftButton);
    EXPECT_EQ(attach(), nullptr);
    ASSERT_NE(preview(), nullptr);
    EXPECT_FALSE(preview()->Image1->picture().isNull());

    // Closing the preview, by its button or its frame, discards the picture; the attachment
    // window keeps its path.
    windows_.show<Form4>().Text1->setText(path);
    for (const bool byFrame : {false, true}) {
        QTest::mouseClick(attach()->Command4, Qt::LeftButton);
        ASSERT_NE(preview(), nullptr);
        if (byFrame)
            preview()->close();
        else
            QTest::mouseClick(preview()->Command1, Qt::LeftButton);
        EXPECT_EQ(preview(), nullptr);
        EXPECT_EQ(attach()->Text1->text(), path);
        // Shown again by an empty preview, the window is new: no picture, back in its place.
        Form9& fresh = windows_.show<Form9>();
        EXPECT_TRUE(fresh.Image1->picture().isNull());
        EXPECT_EQ(fresh.Image1->geometry(), twips(0, 0, 6855, 4335));
        EXPECT_EQ(fresh.geometry().topLeft(), QPoint(464, 321));
        windows_.close<Form9>();
    }
    EXPECT_TRUE(platform_.errors.isEmpty());
}

} // namespace
