// The password question during a send, as the user meets it: the program's own password dialog
// and progress window, a real SMTP server that wants a password, and only the keyboard to answer.
// The server asks at once, or only after the progress window has come; either way no window
// covers the question, the keyboard reaches its box, and the mail goes.

#include "Form3.h"
#include "Form6.h"
#include "KeyringSession.h"
#include "PasswordDialog.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "SendProgressDialog.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::keyringExpected;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

const QString kLogin = QStringLiteral("taro@example.jp");
// Typed key by key, as a keyboard gives it.
const QString kPassword = QStringLiteral("kagi-2026");

// The platform with the program's own password dialog and progress window in place of records.
class DialogPlatform : public TestPlatform {
public:
    std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                              const PasswordQuestion& question) override {
        PasswordDialog dialog(question, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.takeAnswer();
    }
    std::unique_ptr<ProgressWindow> showSendProgress(QWidget* parent, const SendProgressView& view,
                                                     std::function<void()> cancel) override {
        return std::make_unique<SendProgressDialog>(parent, view, std::move(cancel));
    }
};

template <class T> T* visibleWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    return nullptr;
}

// What the user saw of the question, and what they could do with it.
struct Seen {
    bool progressBeforeQuestion = false; // the progress window came before the question
    bool progressOverQuestion = false;   // it was on the screen while the question was
    bool questionInFront = false;        // the question was the modal window, active
    bool keyboardInPasswordBox = false;  // the keys went to the password box
    QWidget* questionParent = nullptr;   // the window the question was over
    bool progressAfterAnswer = false;    // the progress window came back after the answer
    bool keysLost = false;               // the keys typed did not answer the question
};

// Answers the password question from the keyboard alone, once it has been on the screen for
// `look` (past the progress window's delay), and notes what the user saw meanwhile.
class KeyboardUser : public QObject {
public:
    KeyboardUser(Seen& seen, std::chrono::milliseconds look) : seen_(seen), look_(look) {
        poll_.setInterval(20);
        connect(&poll_, &QTimer::timeout, this, [this] { tick(); });
        poll_.start();
    }

private:
    void tick() {
        auto* question = visibleWindow<PasswordDialog>();
        if (answered_) {
            seen_.progressAfterAnswer =
                seen_.progressAfterAnswer || visibleWindow<SendProgressDialog>() != nullptr;
            // Keys that never reached the question leave it open, and the send waiting for it:
            // the test closes it, as only killing the program would for the user.
            if (question != nullptr && shown_.elapsed() > look_.count() + 5000) {
                seen_.keysLost = true;
                question->reject();
            }
            return;
        }
        if (question == nullptr) {
            seen_.progressBeforeQuestion =
                seen_.progressBeforeQuestion || visibleWindow<SendProgressDialog>() != nullptr;
            return;
        }
        if (!shown_.isValid())
            shown_.start();
        seen_.progressOverQuestion =
            seen_.progressOverQuestion || visibleWindow<SendProgressDialog>() != nullptr;
        if (shown_.elapsed() < look_.count())
            return;

        seen_.questionParent = question->parentWidget();
        seen_.questionInFront = QApplication::activeModalWidget() == question &&
                                QGuiApplication::focusWindow() == question->windowHandle();
        seen_.keyboardInPasswordBox = QApplication::focusWidget() == question->passwordEdit;
        // Keys go where a keyboard's go: to the window that has the focus.
        QWindow* focused = QGuiApplication::focusWindow();
        if (focused == nullptr)
            return;
        answered_ = true;
        for (const QChar c : kPassword)
            QTest::keyClick(focused, c.toLatin1());
        QTest::keyClick(focused, Qt::Key_Return);
    }

    Seen& seen_;
    const std::chrono::milliseconds look_;
    QTimer poll_;
    QElapsedTimer shown_;
    bool answered_ = false;
};

class QuestionDuringSend : public ::testing::Test {
protected:
    void SetUp() override {
        if (!keyringExpected())
            GTEST_SKIP() << "needs the keyring of a normal run";
        platform_.realSender = true;
        platform_.caFile = mail::certificates().caFile;
        platform_.writeFile(paths::kAddressFile.toString(), kLogin.toUtf8() + "\r\n");
        windows_.start();
        form_ = windows_.find<Form3>();
        form_->Text1->setText(QStringLiteral("hanako@example.jp"));
        form_->Text5->setText(QStringLiteral("はじめての送信"));
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    }

    // A submission server (STARTTLS on a port the component treats as 587) that refuses mail
    // until the client has signed in, with `faults` added.
    static mail::ServerOptions passwordServer(const QStringList& faults) {
        mail::ServerOptions options;
        options.tls = QStringLiteral("starttls");
        options.auth = {"--user", kLogin, "--password", kPassword, "--auth-required"};
        options.faults = faults;
        return options;
    }

    Seen sendAnsweringByKeyboard(const mail::MailServer& server) {
        Seen seen;
        KeyboardUser user(seen, std::chrono::milliseconds(900));
        windows_.reach<Form6>().Label3->setText(
            QStringLiteral("smtp://127.0.0.1:%1").arg(server.port()));
        platform_.submissionPorts = {server.port()};
        QTest::mouseClick(form_->Command1, Qt::LeftButton);
        return seen;
    }

    DialogPlatform platform_;
    WindowSet windows_{platform_};
    Form3* form_ = nullptr;
};

TEST_F(QuestionDuringSend, aQuestionAskedAtOnceKeepsTheProgressWindowAwayUntilItIsAnswered) {
    mail::MailServer server(passwordServer({}));
    const Seen seen = sendAnsweringByKeyboard(server);

    EXPECT_FALSE(seen.progressBeforeQuestion);
    EXPECT_FALSE(seen.progressOverQuestion);
    EXPECT_TRUE(seen.questionInFront);
    EXPECT_TRUE(seen.keyboardInPasswordBox);
    EXPECT_FALSE(seen.keysLost);
    EXPECT_EQ(seen.questionParent, form_);
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(server.messages().size(), 1) << server.log().toStdString();
    // The first connection went no further than the offer of AUTH: nothing to refuse.
    EXPECT_EQ(server.commands(), (QStringList{"MAIL", "RCPT", "DATA"}));
}

TEST_F(QuestionDuringSend, aQuestionAskedLateComesInFrontOfTheProgressWindowWhichComesBackAfter) {
    // Each EHLO waits 2 s: the progress window is up long before AUTH is offered.
    mail::MailServer server(passwordServer({"--delay", "ehlo=2"}));
    const Seen seen = sendAnsweringByKeyboard(server);

    EXPECT_TRUE(seen.progressBeforeQuestion);
    EXPECT_FALSE(seen.progressOverQuestion);
    EXPECT_TRUE(seen.questionInFront);
    EXPECT_TRUE(seen.keyboardInPasswordBox);
    EXPECT_FALSE(seen.keysLost);
    EXPECT_EQ(seen.questionParent, form_);
    EXPECT_TRUE(seen.progressAfterAnswer);
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(server.messages().size(), 1) << server.log().toStdString();
    EXPECT_EQ(server.commands(), (QStringList{"MAIL", "RCPT", "DATA"}));
}

} // namespace
