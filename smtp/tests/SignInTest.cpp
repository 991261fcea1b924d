// Signing in (SMTP AUTH) end to end: the component against a real SMTP server (aiosmtpd) on
// 127.0.0.1 that wants a password, with the password questions answered by a script that also
// stands in for the keyring.

#include "SendMail.h"
#include "TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fumikura::smtp {
namespace {

using test::certificates;
using test::MailServer;
using test::ServerOptions;

const std::string kLogin = "taro@example.jp";
const std::string kPassword = "correct horse";
// Kana, a kanji outside the BMP, an emoji and a Latin letter with a diacritic.
const std::string kUtf8Password = "ひみつ𠮷🔑é-2025";

// The component's questions, answered from a script: `kept` is what saved() finds; accepted()
// keeps the password there and refused() drops it, as a keyring would. Every call is recorded.
class ScriptedCredentials : public Credentials {
public:
    std::optional<std::string> kept;
    // What ask() answers, in turn; std::nullopt is a cancel.
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> calls;
    std::vector<Account> accounts;

    std::optional<Secret> saved(const Account& account) override {
        record("saved", account);
        return kept ? std::optional<Secret>(Secret(*kept)) : std::nullopt;
    }
    std::optional<Secret> ask(const Account& account) override {
        record("ask", account);
        if (answers.empty())
            throw std::logic_error("the test gave the question no answer");
        const std::optional<std::string> answer = answers.front();
        answers.erase(answers.begin());
        return answer ? std::optional<Secret>(Secret(*answer)) : std::nullopt;
    }
    void accepted(const Account& account, const Secret& password) override {
        record("accepted", account);
        kept = std::string(password.view());
    }
    void refused(const Account& account) override {
        record("refused", account);
        kept.reset();
    }

private:
    void record(const char* call, const Account& account) {
        calls.emplace_back(call);
        accounts.push_back(account);
    }
};

using Calls = std::vector<std::string>;

ServerOptions authServer(const char* tls, QStringList auth, const std::string& password) {
    ServerOptions options;
    options.tls = QString::fromLatin1(tls);
    options.auth = QStringList{"--user", QString::fromStdString(kLogin), "--password",
                               QString::fromStdString(password)} +
                   auth;
    return options;
}

Message messageTo(const std::string& server) {
    Message message;
    message.server = server;
    message.recipient = "hanako@example.jp\t>Message-ID: 12345";
    message.sender = "山田 太郎 <" + kLogin + ">";
    message.subject = "認証つきの送信";
    message.body = "こんにちは。\n";
    return message;
}

Transport trustingWith(ScriptedCredentials& credentials) {
    Transport transport;
    transport.caFile = certificates().caFile.toStdString();
    transport.credentials = &credentials;
    return transport;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The server text for `server`: "smtps://" before it for a server with TLS from the first byte.
std::string serverText(const MailServer& server, const ServerOptions& options) {
    return (options.tls == QLatin1String("implicit") ? "smtps://" : "") + server.hostAndPort();
}

TEST(SignIn, asksForThePasswordAndSignsInInsideTls) {
    const struct {
        const char* name;
        ServerOptions server;
        bool submissionPort; // the server's port counts as a submission port
        const char* mechanism;
        std::string password;
    } cases[] = {
        // The server refuses MAIL FROM with 530: a kept password is looked for only then.
        {"530 after STARTTLS, PLAIN", authServer("starttls", {"--auth-required"}, kPassword), false,
         "PLAIN", kPassword},
        {"530 after STARTTLS, LOGIN, UTF-8 password",
         authServer("starttls", {"--auth-required", "--mechanism", "LOGIN"}, kUtf8Password), false,
         "LOGIN", kUtf8Password},
        // A submission server that refuses only the recipients of a client that did not sign
        // in: AUTH offered inside TLS is enough to sign in before the message.
        {"offered on smtps", authServer("implicit", {"--relay-needs-auth"}, kUtf8Password), false,
         "PLAIN", kUtf8Password},
        {"offered after STARTTLS on a submission port, LOGIN",
         authServer("starttls", {"--relay-needs-auth", "--mechanism", "LOGIN"}, kPassword), true,
         "LOGIN", kPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(c.server);
        ScriptedCredentials credentials;
        credentials.answers = {c.password};
        Transport transport = trustingWith(credentials);
        if (c.submissionPort)
            transport.submissionPorts = {server.port()};

        ASSERT_EQ(sendMail(messageTo(serverText(server, c.server)), transport), "")
            << server.log().toStdString();
        // On a submission server the kept password is looked for before connecting, on the others
        // after the 530; either way before anyone is asked.
        EXPECT_EQ(credentials.calls, (Calls{"saved", "ask", "accepted"}));
        EXPECT_EQ(credentials.kept, c.password);
        ASSERT_FALSE(credentials.accounts.empty());
        const Account& asked = credentials.accounts.front();
        EXPECT_EQ(asked.login, kLogin);
        EXPECT_EQ(asked.host, "127.0.0.1");
        EXPECT_EQ(asked.port, server.port());
        EXPECT_EQ(asked.server, server.hostAndPort());

        // The first connection ended before the message; the second signed in once, inside TLS.
        EXPECT_EQ(server.connections(), 2);
        const QList<QJsonObject> attempts = server.authAttempts();
        ASSERT_EQ(attempts.size(), 1);
        EXPECT_EQ(attempts[0]["mechanism"].toString(), c.mechanism);
        EXPECT_TRUE(attempts[0]["tls"].toBool());
        EXPECT_TRUE(attempts[0]["ok"].toBool());
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(server.envelope(0)["authenticated_as"].toString(), test::fromUtf8(kLogin));
    }
}

TEST(SignIn, aSubmissionServerNeverGetsAnEnvelopeBeforeTheSignIn) {
    // Without a kept password, the first connection to a submission server ends as soon as the
    // server offers AUTH inside TLS. libcurl answers that EHLO reply with MAIL FROM in the same
    // call, so the connection must end before libcurl gets to write it: a real provider counts a
    // sender or recipient refused for want of a sign-in against the user (fail2ban). Whether
    // MAIL FROM slips out depends on timing, so each server gets many sends.
    constexpr int sends = 20;
    const struct {
        const char* name;
        ServerOptions server;
    } cases[] = {
        {"STARTTLS, relay needs a sign-in",
         authServer("starttls", {"--relay-needs-auth"}, kPassword)},
        {"smtps, sign-in required", authServer("implicit", {"--auth-required"}, kPassword)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(c.server);
        for (int i = 0; i < sends; ++i) {
            // Nothing kept between the sends: each one asks, on a new first connection.
            ScriptedCredentials credentials;
            credentials.answers = {kPassword};
            Transport transport = trustingWith(credentials);
            transport.submissionPorts = {server.port()};
            ASSERT_EQ(sendMail(messageTo(serverText(server, c.server)), transport), "")
                << server.log().toStdString();
            ASSERT_EQ(credentials.calls, (Calls{"saved", "ask", "accepted"}));
        }
        // A command cut short is still read by the server after the client has gone.
        for (int i = 0; i < 300 && server.closedConnections() < 2 * sends; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(server.closedConnections(), 2 * sends);

        const QList<QStringList> transcripts = server.transcripts();
        ASSERT_EQ(transcripts.size(), 2 * sends);
        int leaked = 0;
        for (const QStringList& transcript : transcripts) {
            const qsizetype signedIn = transcript.indexOf(QStringLiteral("AUTH ok"));
            const QStringList before = transcript.mid(0, signedIn < 0 ? -1 : signedIn);
            if (before.contains(QStringLiteral("MAIL")) || before.contains(QStringLiteral("RCPT")))
                ++leaked;
        }
        EXPECT_EQ(leaked, 0) << "connections that sent MAIL FROM or RCPT TO before signing in, of "
                             << transcripts.size();
        for (int i = 0; i < sends; ++i) {
            EXPECT_EQ(transcripts[2 * i], QStringList()) << "first connection of send " << i;
            EXPECT_EQ(transcripts[2 * i + 1], (QStringList{"AUTH ok", "MAIL", "RCPT", "DATA"}))
                << "second connection of send " << i;
        }
        EXPECT_EQ(server.messages().size(), sends);
    }
}

TEST(SignIn, usesTheLoginOfTheServerTextInsteadOfTheSender) {
    ServerOptions options = authServer("implicit", {"--auth-required"}, kPassword);
    options.auth[1] = QStringLiteral("taro@isp.example");
    MailServer server(options);
    ScriptedCredentials credentials;
    credentials.answers = {kPassword};
    const std::string text = "smtps://taro%40isp.example@" + server.hostAndPort();
    ASSERT_EQ(sendMail(messageTo(text), trustingWith(credentials)), "");
    EXPECT_EQ(credentials.accounts.front().login, "taro@isp.example");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.envelope(0)["authenticated_as"].toString(), "taro@isp.example");
    // The envelope still names the sender's address.
    EXPECT_EQ(server.envelope(0)["mail_from"].toString(), test::fromUtf8(kLogin));
}

TEST(SignIn, aKeptPasswordIsUsedWithoutAsking) {
    const struct {
        const char* name;
        ServerOptions server;
        int connections;
    } cases[] = {
        // Looked up before connecting: one connection.
        {"smtps", authServer("implicit", {"--relay-needs-auth"}, kPassword), 1},
        // Looked up after the 530: the message goes on the second connection.
        {"530 after STARTTLS", authServer("starttls", {"--auth-required"}, kPassword), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(c.server);
        ScriptedCredentials credentials;
        credentials.kept = kPassword;
        ASSERT_EQ(sendMail(messageTo(serverText(server, c.server)), trustingWith(credentials)), "");
        EXPECT_EQ(credentials.calls, (Calls{"saved", "accepted"}));
        EXPECT_EQ(server.connections(), c.connections);
        EXPECT_EQ(server.messages().size(), 1);
    }
}

TEST(SignIn, aWrongPasswordIsReportedAndTheKeptOneDropped) {
    const struct {
        const char* name;
        std::optional<std::string> kept;
        std::vector<std::optional<std::string>> answers;
        Calls calls;
        const char* advice;
    } cases[] = {
        {"kept",
         "old password",
         {},
         {"saved", "refused"},
         "保存してあったパスワードは削除しました"},
        {"typed",
         std::nullopt,
         {"typo password"},
         {"saved", "ask", "refused"},
         "パスワードを確かめて"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ServerOptions options = authServer("implicit", {"--auth-required"}, kPassword);
        MailServer server(options);
        ScriptedCredentials credentials;
        credentials.kept = c.kept;
        credentials.answers = c.answers;
        const std::string error =
            sendMail(messageTo(serverText(server, options)), trustingWith(credentials));
        EXPECT_TRUE(
            contains(error, "ログイン名「" + kLogin + "」のパスワードを受け付けませんでした"))
            << error;
        EXPECT_TRUE(contains(error, "535 5.7.8")) << error;
        EXPECT_TRUE(contains(error, c.advice)) << error;
        EXPECT_TRUE(contains(error, "smtp://ログイン名@")) << error;
        EXPECT_FALSE(contains(error, "password")) << "the error repeats the password: " << error;
        EXPECT_EQ(credentials.calls, c.calls);
        EXPECT_FALSE(credentials.kept.has_value());
        EXPECT_TRUE(server.messages().isEmpty());
        ASSERT_EQ(server.authAttempts().size(), 1);
        EXPECT_FALSE(server.authAttempts()[0]["ok"].toBool());
    }
}

TEST(SignIn, aCancelledQuestionEndsTheSend) {
    const ServerOptions options = authServer("starttls", {"--auth-required"}, kPassword);
    MailServer server(options);
    ScriptedCredentials credentials;
    credentials.answers = {std::nullopt};
    EXPECT_EQ(sendMail(messageTo(serverText(server, options)), trustingWith(credentials)),
              "送信を取り消しました");
    EXPECT_EQ(credentials.calls, (Calls{"saved", "ask"}));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.authAttempts().isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SignIn, aSendCancelledWhileThePasswordIsAskedForGoesNoFurther) {
    // The progress window's cancel pressed while the question is open: the question is answered,
    // but the connection that would sign in is never made.
    struct CancellingCredentials : ScriptedCredentials {
        std::atomic<bool> cancel{false};
        std::optional<Secret> ask(const Account& account) override {
            cancel = true;
            return ScriptedCredentials::ask(account);
        }
    };
    const ServerOptions options = authServer("starttls", {"--auth-required"}, kPassword);
    MailServer server(options);
    CancellingCredentials credentials;
    credentials.answers = {kPassword};
    Transport transport = trustingWith(credentials);
    transport.cancel = &credentials.cancel;
    EXPECT_EQ(sendMail(messageTo(serverText(server, options)), transport), "送信を取り消しました");
    EXPECT_EQ(credentials.calls, (Calls{"saved", "ask"}));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.authAttempts().isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SignIn, neverSendsThePasswordOnAConnectionWithoutTls) {
    const struct {
        const char* name;
        bool kept;
        Calls calls;
        const char* why;
    } cases[] = {
        // The server offers AUTH in the clear and refuses the sender with 530: nobody is asked.
        {"asked for one", false, {}, "暗号化（TLS）されていないため、パスワードを送りませんでした"},
        // A kept password for a submission port goes on the first connection, which must be
        // encrypted: libcurl stops before AUTH. The password is not at fault: it stays.
        {"kept one",
         true,
         {"saved"},
         "暗号化（TLS）できなかったため、送信を中止しました。サーバーが暗号化（STARTTLS）に対応して"
         "いることを示しませんでした。メールもパスワードも送っていません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(
            authServer("plain", {"--auth-required", "--auth-without-tls"}, kPassword));
        ScriptedCredentials credentials;
        Transport transport = trustingWith(credentials);
        if (c.kept) {
            credentials.kept = kPassword;
            transport.submissionPorts = {server.port()};
        }
        const std::string error = sendMail(messageTo(server.hostAndPort()), transport);
        EXPECT_TRUE(contains(error, c.why)) << error;
        EXPECT_TRUE(contains(error, "「127.0.0.1:587」か「smtps://127.0.0.1」")) << error;
        EXPECT_EQ(credentials.calls, c.calls);
        EXPECT_EQ(credentials.kept.has_value(), c.kept);
        EXPECT_TRUE(server.authAttempts().isEmpty()) << "the server saw AUTH";
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SignIn, withoutCredentialsAServerThatInsistsGetsNoPassword) {
    const ServerOptions options = authServer("starttls", {"--auth-required"}, kPassword);
    MailServer server(options);
    Transport transport;
    transport.caFile = certificates().caFile.toStdString();
    const std::string error = sendMail(messageTo(server.hostAndPort()), transport);
    EXPECT_TRUE(contains(error, "ログイン（パスワード）を求めましたが")) << error;
    EXPECT_TRUE(server.authAttempts().isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SignIn, aRecipientRefusedFor530AsksForTheSignIn) {
    // 530 at RCPT TO, from a server that goes on refusing after the sign-in: the password is
    // looked up after the first connection, the second signs in, and the text says so.
    ServerOptions options = authServer("starttls", {}, kPassword);
    options.faults = {"--fault", "rcpt=530 5.7.0 Authentication required"};
    MailServer server(options);
    ScriptedCredentials credentials;
    credentials.kept = kPassword;
    Message message = messageTo(server.hostAndPort());
    message.recipient = "hanako@example.jp jiro@example.jp";
    const std::string error = sendMail(message, trustingWith(credentials));
    EXPECT_TRUE(contains(error, "にログインしましたが、メールを受け付けませんでした")) << error;
    EXPECT_TRUE(contains(error, "530 5.7.0 Authentication required")) << error;
    EXPECT_EQ(credentials.calls, (Calls{"saved", "accepted"}));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SignIn, aRelayThatWantsNoPasswordIsNeverAskedAbout) {
    // A local relay: STARTTLS offered, AUTH offered inside TLS but not required, on a port that is
    // not a submission port. No keyring look-up, no question, no sign-in.
    const ServerOptions options = authServer("starttls", {}, kPassword);
    MailServer server(options);
    ScriptedCredentials credentials;
    ASSERT_EQ(sendMail(messageTo(server.hostAndPort()), trustingWith(credentials)), "");
    EXPECT_TRUE(credentials.calls.empty());
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.authAttempts().isEmpty());
    EXPECT_TRUE(server.envelope(0)["authenticated_as"].isNull());
}

} // namespace
} // namespace fumikura::smtp
