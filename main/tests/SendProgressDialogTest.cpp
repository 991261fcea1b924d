// The desktop's progress window of a send: a modal dialog that shows the view it is given and
// calls for a cancel through its button, Esc or its close box only while the view allows it.

#include "SendProgressDialog.h"

#include "DesktopPlatform.h"
#include "Look.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

TEST(SendProgressDialog, showsTheViewAndCancelsOnlyWhileTheViewAllowsIt) {
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    DesktopPlatform platform(mainProgramServices());
    int cancels = 0;
    std::unique_ptr<ProgressWindow> window =
        platform.showSendProgress(&main,
                                  {QStringLiteral("送信中"), QStringLiteral("1.2 MB / 3.4 MB"), 35,
                                   true, QStringLiteral("キャンセル")},
                                  [&] { ++cancels; });
    auto* dialog = dynamic_cast<SendProgressDialog*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->parentWidget(), &main);
    EXPECT_EQ(dialog->windowTitle(), kCaption);
    EXPECT_EQ(dialog->heading->text(), QStringLiteral("メールを送信しています"));
    EXPECT_EQ(dialog->step->text(), QStringLiteral("送信中"));
    EXPECT_EQ(dialog->amount->text(), QStringLiteral("1.2 MB / 3.4 MB"));
    EXPECT_EQ(dialog->bar->value(), 35);
    EXPECT_EQ(dialog->cancelButton->text(), QStringLiteral("キャンセル"));
    // The send's busy cursor gives way to the arrow while the dialog is open.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);

    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(cancels, 3);
    // The dialog stays until the send is over.
    EXPECT_TRUE(dialog->isVisible());

    window->showProgress({QStringLiteral("応答待ち"), QStringLiteral("3.4 MB / 3.4 MB"), 100, false,
                          QStringLiteral("送信済みのため取り消せません")});
    EXPECT_EQ(dialog->step->text(), QStringLiteral("応答待ち"));
    EXPECT_EQ(dialog->bar->value(), 100);
    EXPECT_FALSE(dialog->cancelButton->isEnabled());
    EXPECT_EQ(dialog->cancelButton->text(), QStringLiteral("送信済みのため取り消せません"));
    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(cancels, 3);

    window.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
