// The verbs every window obeys: reach, show, close, end.

#include "WindowSet.h"

#include "EventLoop.h"
#include "Form3.h"
#include "Form6.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "TestPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fumikura;
using fumikura::testing::runEventLoop;
using fumikura::testing::TestPlatform;

namespace {

class WindowSetTest : public ::testing::Test {
protected:
    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(WindowSetTest, reachCreatesHiddenOnceAndRunsTheLoadHandler) {
    EXPECT_EQ(windows_.find<Form3>(), nullptr);
    Form3& main = windows_.reach<Form3>();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(&windows_.reach<Form3>(), &main);
    // Form_Load has run: it sets the reading output's font size.
    EXPECT_DOUBLE_EQ(main.RichTextBox2->font().pointSizeF(), 15.0);
}

TEST_F(WindowSetTest, showingAVisibleWindowAgainKeepsWhatWasTyped) {
    Form6& first = windows_.show<Form6>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    QTest::keyClicks(first.Text1, QStringLiteral("smtp.example.jp"));
    Form6& second = windows_.show<Form6>();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.Text1->text(), QStringLiteral("smtp.example.jp"));
}

TEST_F(WindowSetTest, closeDestroysAndTheNextShowBuildsAfresh) {
    Form6& first = windows_.show<Form6>();
    first.Label3->setText(QStringLiteral("server"));
    first.Text1->setText(QStringLiteral("typed"));
    QPointer<Form6> old(&first);

    windows_.close<Form6>();
    EXPECT_EQ(windows_.find<Form6>(), nullptr);
    EXPECT_FALSE(old->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000));

    Form6& fresh = windows_.show<Form6>();
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(fresh.Label3->text(), QString());
    EXPECT_EQ(fresh.Text1->text(), QString());
}

TEST_F(WindowSetTest, closingThroughTheFrameIsTheSameClose) {
    Form6& settings = windows_.show<Form6>();
    settings.Text1->setText(QStringLiteral("typed"));
    EXPECT_TRUE(settings.close());
    EXPECT_EQ(windows_.find<Form6>(), nullptr);
    EXPECT_EQ(windows_.reach<Form6>().Text1->text(), QString());
}

TEST_F(WindowSetTest, endLeavesTheEventLoopWithOtherWindowsOpen) {
    windows_.show<Form3>();
    windows_.show<Form6>();
    bool ranAfterEnd = false;
    const int code = runEventLoop([&] {
        windows_.end();
        // Nothing runs once the program has ended, not even a handler already on its way.
        windows_.find<Form3>()->runHandler([&] { ranAfterEnd = true; });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(windows_.ended());
    EXPECT_FALSE(ranAfterEnd);
}

TEST_F(WindowSetTest, whileABlockingCallRunsInputToTheWindowsIsDroppedNotKept) {
    Form3& main = windows_.show<Form3>();
    Form6& settings = windows_.show<Form6>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // A window that is none of the program's, as a dialog the blocking call opens.
    QLineEdit dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    std::atomic<bool> release = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(windows_.busy());
        // Keys typed into a box, through the widget and through its window.
        settings.Text1->setFocus();
        QTest::keyClicks(settings.Text1, QStringLiteral("abc"));
        QTest::keyClick(settings.windowHandle(), Qt::Key_X);
        // Clicks on buttons that show a window and that end the program.
        const QPoint end = main.Command9->geometry().center();
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, end);
        QTest::mouseDClick(main.windowHandle(), Qt::LeftButton, {}, end);
        QTest::mouseClick(main.Command3, Qt::LeftButton);
        QTest::keyClick(main.Command9, Qt::Key_Space);
        // The other window types as usual.
        QTest::keyClicks(&dialog, QStringLiteral("ok"));
        release = true;
    });
    windows_.runBlocking([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    // Whatever was held back would be delivered now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_FALSE(windows_.ended());
    EXPECT_EQ(settings.Text1->text(), QString());
    EXPECT_EQ(dialog.text(), QStringLiteral("ok"));
    // Afterwards the windows take input again.
    QTest::keyClicks(settings.Text1, QStringLiteral("abc"));
    EXPECT_EQ(settings.Text1->text(), QStringLiteral("abc"));
}

} // namespace
