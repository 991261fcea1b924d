// The desktop's question box: the question with 送信 and キャンセル, where only a click or the
// space bar on 送信 confirms, and Enter and Esc mean キャンセル wherever the focus is.

#include "DesktopPlatform.h"
#include "Look.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

// The same text is both passed to the box and compared with what the box shows.
const QString kQuestion = QStringLiteral("件名が入力されていません。このまま送信しますか？");

// Looks for a button by its exact text. Returns nullptr when no button has that text, or when the
// one that matches is not a QPushButton.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// Each case answers the open box in one way and states whether askQuestion must report it as
// confirmed. The four that must not confirm cover Enter, Esc, Enter on 送信 and a click on キャンセル.
TEST(QuestionBox, onlyAPressOnAcceptConfirmsEnterAndEscapeMeanReject) {
    const struct {
        const char* label;
        std::function<void(QMessageBox*)> answer;
        bool confirmed;
    } cases[] = {
        {"Enter",
         [](QMessageBox*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, false},
        {"Esc", [](QMessageBox*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         false},
        {"Enter on 送信",
         [](QMessageBox* box) {
             QPushButton* send = buttonNamed(box, QStringLiteral("送信"));
             send->setFocus();
             QTest::keyClick(send, Qt::Key_Return);
         },
         false},
        {"click on キャンセル",
         [](QMessageBox* box) {
             QTest::mouseClick(buttonNamed(box, QStringLiteral("キャンセル")), Qt::LeftButton);
         },
         false},
        {"click on 送信",
         [](QMessageBox* box) {
             QTest::mouseClick(buttonNamed(box, QStringLiteral("送信")), Qt::LeftButton);
         },
         true},
        {"space on 送信",
         [](QMessageBox* box) {
             QPushButton* send = buttonNamed(box, QStringLiteral("送信"));
             send->setFocus();
             QTest::keyClick(send, Qt::Key_Space);
         },
         true},
    };
    // A shown window to parent the box, so the test can check that the box belongs to it.
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    DesktopPlatform platform(mainProgramServices());
    // askQuestion does not return until the box is answered, so each answer is given from a 10 ms
    // poll that is started before the call.
    for (const auto& c : cases) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The poll waits until the box is active, so that keys reach it. The seen flag keeps a
            // later tick from answering the same box again.
            if (!box || !box->isActiveWindow() || seen)
                return;
            seen = true;
            poll.stop();
            EXPECT_EQ(box->parentWidget(), &main) << c.label;
            EXPECT_EQ(box->windowTitle(), kCaption);
            EXPECT_EQ(box->text(), kQuestion);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->buttons().size(), 2);
            // キャンセル is both the default button and the focus, which is why a bare Enter or Esc
            // ends in キャンセル.
            EXPECT_EQ(box->defaultButton(), buttonNamed(box, QStringLiteral("キャンセル")));
            EXPECT_EQ(QApplication::focusWidget(), buttonNamed(box, QStringLiteral("キャンセル")))
                << c.label;
            c.answer(box);
            // Rejects a box that the answer left open, so askQuestion returns and the loop can go
            // on to the next case.
            if (box->isVisible()) // the answer did not close it
                box->reject();
        });
        poll.start();
        const bool confirmed = platform.askQuestion(&main, kQuestion, QStringLiteral("送信"),
                                                    QStringLiteral("キャンセル"));
        // Stays false if the poll never found an active modal QMessageBox.
        EXPECT_TRUE(seen) << c.label;
        EXPECT_EQ(confirmed, c.confirmed) << c.label;
    }
}

} // namespace
