// The password dialog on Qt's offscreen platform: what it says, its tick box, its buttons, and
// the real platform's dialog answering or cancelled.

#include "PasswordDialog.h"

#include "DesktopPlatform.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

// Types `text` into `widget` one key press per character, as a keyboard layout that has them
// would (QTest::keyClicks knows only ASCII).
void type(QWidget* widget, const QString& text) {
    for (const uint character : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

PasswordQuestion question(bool canSave) {
    return {QStringLiteral("smtp.example.ne.jp:587"), QStringLiteral("taro@example.jp"), canSave};
}

TEST(PasswordDialog, namesTheServerAndLoginAndGivesWhatWasTyped) {
    PasswordDialog dialog(question(true));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fumikura"));
    EXPECT_TRUE(dialog.messageLabel->text().contains(QStringLiteral("パスワードを入力")));
    EXPECT_EQ(dialog.serverLabel->text(), QStringLiteral("smtp.example.ne.jp:587"));
    EXPECT_EQ(dialog.loginLabel->text(), QStringLiteral("taro@example.jp"));
    EXPECT_EQ(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.saveBox->text(), QStringLiteral("パスワードを保存する"));
    EXPECT_TRUE(dialog.saveBox->isChecked());
    EXPECT_TRUE(dialog.saveBox->isEnabled());
    EXPECT_EQ(dialog.noteLabel, nullptr);
    EXPECT_EQ(dialog.cancelButton->text(), QStringLiteral("キャンセル"));

    // Nothing to send yet; the focus is in the password box.
    EXPECT_FALSE(dialog.okButton->isEnabled());
    EXPECT_TRUE(dialog.passwordEdit->hasFocus());
    type(dialog.passwordEdit, QStringLiteral("ひみつ🔑pw"));
    EXPECT_TRUE(dialog.okButton->isEnabled());
    // On the box itself: the tick box is as wide as the dialog, its middle is empty space.
    QTest::mouseClick(dialog.saveBox, Qt::LeftButton, {}, QPoint(8, dialog.saveBox->height() / 2));
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const PasswordAnswer answer = dialog.takeAnswer();
    EXPECT_EQ(std::string(answer.password.view()), "ひみつ🔑pw");
    EXPECT_FALSE(answer.save);
    EXPECT_TRUE(dialog.passwordEdit->text().isEmpty()) << "the password stayed in the box";
}

TEST(PasswordDialog, withoutAKeyringSaysThePasswordCannotBeSaved) {
    PasswordDialog dialog(question(false));
    EXPECT_FALSE(dialog.saveBox->isChecked());
    EXPECT_FALSE(dialog.saveBox->isEnabled());
    ASSERT_NE(dialog.noteLabel, nullptr);
    EXPECT_TRUE(dialog.noteLabel->text().contains(QStringLiteral("パスワードは保存できません")));
    EXPECT_TRUE(dialog.noteLabel->text().contains(QStringLiteral("今回の送信にだけ使います")));
    dialog.passwordEdit->setText(QStringLiteral("pw"));
    EXPECT_FALSE(dialog.takeAnswer().save);
}

// Answers the modal dialog that the platform opens, once it is up.
void whenTheDialogIsUp(const std::function<void(PasswordDialog&)>& answer) {
    QTimer::singleShot(0, [answer] {
        const auto dialog = [] {
            return qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        };
        if (!QTest::qWaitFor([&] { return dialog() != nullptr; }, 5000)) {
            ADD_FAILURE() << "no password dialog came up";
            return;
        }
        answer(*dialog());
    });
}

TEST(PasswordDialog, theDesktopPlatformGivesTheAnswerOrNothingWhenCancelled) {
    DesktopPlatform platform(mainProgramServices());
    // The send shows the busy cursor; the dialog wants the ordinary one while it is up.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape cursorInDialog = Qt::WaitCursor;
    whenTheDialogIsUp([&](PasswordDialog& dialog) {
        cursorInDialog = QGuiApplication::overrideCursor()->shape();
        QTest::keyClicks(dialog.passwordEdit, QStringLiteral("correct horse"));
        QTest::keyClick(dialog.passwordEdit, Qt::Key_Return);
    });
    std::optional<PasswordAnswer> answer = platform.askPassword(nullptr, question(true));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(std::string(answer->password.view()), "correct horse");
    EXPECT_TRUE(answer->save);
    EXPECT_EQ(cursorInDialog, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();

    whenTheDialogIsUp([](PasswordDialog& dialog) {
        QTest::keyClicks(dialog.passwordEdit, QStringLiteral("typed, then cancelled"));
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(platform.askPassword(nullptr, question(true)).has_value());
}

} // namespace
