// The send from the main window to a real SMTP server that wants a password, with the real
// keyring (gnome-keyring-daemon on a private bus, see KeyringSession.h) and the password dialog
// answered through the platform.

#include "Form3.h"
#include "Form6.h"
#include "KeyringSession.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::keyringExpected;
using fumikura::testing::keyringLookup;
using fumikura::testing::keyringStore;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

// Must equal the service the program's store files under, or the lookups and the planted entry
// below would miss the program's entries.
const QString kService = QStringLiteral("Fumikura");
// Written to the address file in SetUp and given to the server as its only user; the question's
// login is checked against it.
const QString kLogin = QStringLiteral("taro@example.jp");
// Non-ASCII and outside the Basic Multilingual Plane, so the server accepting it shows the
// password went through AUTH byte for byte.
const QString kPassword = QStringLiteral("ひみつ🔑pass");

// A platform that also notes whether the password dialog was asked for on the UI thread.
class RecordingPlatform : public TestPlatform {
public:
    std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                              const PasswordQuestion& question) override {
        // True when called on the application object's thread; the dialog is a widget, so a send
        // running on another thread must still ask from the UI thread.
        askedOnUiThread.append(QThread::currentThread() == qApp->thread());
        return TestPlatform::askPassword(parent, question);
    }
    // One entry per question, in the order the questions came.
    QList<bool> askedOnUiThread;
};

// A server that takes only kLogin with kPassword. "starttls": TLS by STARTTLS, and MAIL FROM
// refused with 530 until the client has signed in; "implicit": TLS from the first byte, and every
// recipient refused until the client has signed in.
mail::ServerOptions passwordServer(const char* tls) {
    mail::ServerOptions options;
    options.tls = QString::fromLatin1(tls);
    options.auth = {"--user", kLogin, "--password", kPassword,
                    options.tls == QLatin1String("implicit") ? "--relay-needs-auth"
                                                             : "--auth-required"};
    return options;
}

QString serverText(const mail::MailServer& server, const mail::ServerOptions& options) {
    return (options.tls == QLatin1String("implicit") ? QStringLiteral("smtps://") : QString()) +
           QString::fromStdString(server.hostAndPort());
}

QString keyFor(const mail::MailServer& server) {
    return QStringLiteral("smtp://taro%40example.jp@127.0.0.1:%1").arg(server.port());
}

class SendWithPassword : public ::testing::Test {
protected:
    void SetUp() override {
        // SendWithPassword runs only with a keyring and NoKeyring only without one, so a single
        // run never exercises both.
        if (keyringExpected() != withKeyring())
            GTEST_SKIP() << "run alone (--gtest_filter=NoKeyring*): this run has a keyring";
        platform_.realSender = true;
        // The CA of the test certificates, so the sender can verify the local servers' TLS.
        platform_.caFile = mail::certificates().caFile;
        // The address file with its CRLF line supplies the login the send uses, which the check on
        // the question's login relies on.
        platform_.writeFile(paths::kAddressFile.toString(), kLogin.toUtf8() + "\r\n");
        windows_.start();
        form_ = windows_.find<Form3>();
        form_->Text1->setText(QStringLiteral("hanako@example.jp"));
        form_->Text5->setText(QStringLiteral("パスワードのいるサーバーへ"));
    }
    virtual bool withKeyring() const { return true; }

    // A new letter goes to `server`, named as the settings window holds the name.
    void sendTo(const QString& server) {
        // The settings window's label holds the server the next send goes to.
        windows_.reach<Form6>().Label3->setText(server);
        // The pre-increment numbers the subjects 1, 2, … so that each send is a new letter.
        form_->Text5->setText(QStringLiteral("パスワードのいるサーバーへ %1").arg(++letters_));
        QTest::mouseClick(form_->Command1, Qt::LeftButton);
    }
    void answer(const QString& password, bool save = true) {
        // Queues a reply; each question the platform is asked takes the next queued reply in
        // order.
        platform_.passwordAnswers.append(TestPlatform::PasswordReply{password, save});
    }

    RecordingPlatform platform_;
    WindowSet windows_{platform_};
    Form3* form_ = nullptr;
    int letters_ = 0;
};

// The first send asks once, on the UI thread, and keeps the password; the second finds it in the
// keyring and asks nothing. Both AUTH exchanges must succeed, and only over TLS, since this
// server's TLS comes from STARTTLS.
TEST_F(SendWithPassword, theFirstSendAsksAndKeepsThePasswordTheNextDoesNotAsk) {
    const mail::ServerOptions options = passwordServer("starttls");
    mail::MailServer server(options);
    answer(kPassword);
    sendTo(serverText(server, options));

    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(platform_.passwordQuestions.size(), 1);
    const PasswordQuestion& asked = platform_.passwordQuestions.first();
    EXPECT_EQ(asked.server, QString::fromStdString(server.hostAndPort()));
    EXPECT_EQ(asked.login, kLogin);
    EXPECT_TRUE(asked.canSave);
    // Exactly one question, and it was asked on the UI thread.
    EXPECT_EQ(platform_.askedOnUiThread, QList<bool>{true});
    ASSERT_EQ(server.messages().size(), 1) << server.log().toStdString();
    // The keyring holds the UTF-8 bytes of what was typed, under this server's key.
    EXPECT_EQ(keyringLookup(kService, keyFor(server)), kPassword.toUtf8());

    sendTo(serverText(server, options));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    EXPECT_EQ(platform_.passwordQuestions.size(), 1) << "the kept password was not used";
    ASSERT_EQ(server.messages().size(), 2);
    const QList<QJsonObject> attempts = server.authAttempts();
    ASSERT_EQ(attempts.size(), 2);
    for (const QJsonObject& attempt : attempts) {
        EXPECT_TRUE(attempt["ok"].toBool());
        EXPECT_TRUE(attempt["tls"].toBool());
    }
}

// Two servers on one host, one with STARTTLS and one with implicit TLS on another port: two keys,
// so two questions and two queued answers. After that, each port sends on its own kept password.
TEST_F(SendWithPassword, implicitTlsOnASecondPortIsAnAccountOfItsOwn) {
    const mail::ServerOptions startTls = passwordServer("starttls");
    const mail::ServerOptions implicitTls = passwordServer("implicit");
    mail::MailServer first(startTls);
    mail::MailServer second(implicitTls);
    answer(kPassword);
    answer(kPassword);

    sendTo(serverText(first, startTls));
    sendTo(serverText(second, implicitTls));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(platform_.passwordQuestions.size(), 2) << "the port is part of the account";
    EXPECT_EQ(platform_.passwordQuestions[1].server, QString::fromStdString(second.hostAndPort()));
    ASSERT_EQ(second.messages().size(), 1) << second.log().toStdString();
    // Mail on the implicit-TLS port went over TLS.
    EXPECT_TRUE(second.envelope(0)["tls"].toBool());
    EXPECT_EQ(keyringLookup(kService, keyFor(first)), kPassword.toUtf8());
    EXPECT_EQ(keyringLookup(kService, keyFor(second)), kPassword.toUtf8());

    // Each port now sends without asking.
    sendTo(serverText(second, implicitTls));
    // The reverse order shows that neither kept password shadows the other.
    sendTo(serverText(first, startTls));
    EXPECT_EQ(platform_.passwordQuestions.size(), 2);
    EXPECT_EQ(first.messages().size(), 2);
    EXPECT_EQ(second.messages().size(), 2);
}

// A kept password the server refuses: the send asks nothing, shows one error, removes the entry
// and delivers nothing. The next send then asks, and keeps what is typed.
TEST_F(SendWithPassword, aWrongPasswordIsReportedAndRemovedSoTheNextSendAsks) {
    const mail::ServerOptions options = passwordServer("implicit");
    mail::MailServer server(options);
    keyringStore(kService, keyFor(server), "an old password");

    sendTo(serverText(server, options));
    EXPECT_TRUE(platform_.passwordQuestions.isEmpty());
    ASSERT_EQ(platform_.messages.size(), 1);
    const QString shown = platform_.messages.first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("エラー\n送信サーバー「"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("パスワードを受け付けませんでした")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("保存してあったパスワードは削除しました")))
        << shown.toStdString();
    // The error text must not contain the stored password.
    EXPECT_FALSE(shown.contains(QStringLiteral("an old password"))) << shown.toStdString();
    EXPECT_EQ(keyringLookup(kService, keyFor(server)), std::nullopt);
    EXPECT_TRUE(server.messages().isEmpty());

    // Only the new question takes this answer, and the count of messages staying at 1 shows that
    // no second error came.
    answer(kPassword);
    sendTo(serverText(server, options));
    EXPECT_EQ(platform_.passwordQuestions.size(), 1);
    EXPECT_EQ(platform_.messages.size(), 1);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(keyringLookup(kService, keyFor(server)), kPassword.toUtf8());
}

// A queued nullopt answers the question as a cancel. The send ends with one notice and no error
// box, and the server never saw AUTH or mail, so nothing is kept.
TEST_F(SendWithPassword, cancellingTheDialogEndsTheSendAsACancelWithoutAnErrorBox) {
    const mail::ServerOptions options = passwordServer("starttls");
    mail::MailServer server(options);
    platform_.passwordAnswers.append(std::nullopt);
    sendTo(serverText(server, options));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(platform_.notices.size(), 1);
    EXPECT_EQ(platform_.notices[0].title, QStringLiteral("送信を取り消しました"));
    EXPECT_TRUE(server.messages().isEmpty());
    // No AUTH attempt at all: the cancel comes before any password is sent.
    EXPECT_TRUE(server.authAttempts().isEmpty());
    EXPECT_EQ(keyringLookup(kService, keyFor(server)), std::nullopt);
}

// Both answers decline saving, so each send asks anew and nothing ever reaches the keyring.
TEST_F(SendWithPassword, aPasswordNotTickedForSavingServesOneSend) {
    const mail::ServerOptions options = passwordServer("implicit");
    mail::MailServer server(options);
    answer(kPassword, false);
    answer(kPassword, false);
    sendTo(serverText(server, options));
    sendTo(serverText(server, options));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    EXPECT_EQ(platform_.passwordQuestions.size(), 2);
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(keyringLookup(kService, keyFor(server)), std::nullopt);
}

// Run in a program whose private bus has no keyring daemon (see KeyringSession.h).
class NoKeyring : public SendWithPassword {
protected:
    // Turns the skip in SetUp around, so these tests run only in a program without a keyring.
    bool withKeyring() const override { return false; }
};

// The answers ask to save, but the question says saving is impossible. The send still goes,
// nothing is kept, and the second send asks again.
TEST_F(NoKeyring, theDialogSaysThePasswordCannotBeSavedAndTheSendGoesOn) {
    const mail::ServerOptions options = passwordServer("starttls");
    mail::MailServer server(options);
    answer(kPassword, true);
    answer(kPassword, true);
    sendTo(serverText(server, options));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();
    ASSERT_EQ(platform_.passwordQuestions.size(), 1);
    EXPECT_FALSE(platform_.passwordQuestions.first().canSave);
    EXPECT_EQ(server.messages().size(), 1) << server.log().toStdString();

    // Nothing was kept: the next send asks again.
    sendTo(serverText(server, options));
    EXPECT_EQ(platform_.passwordQuestions.size(), 2);
    EXPECT_EQ(server.messages().size(), 2);
}

} // namespace
