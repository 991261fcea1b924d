// Progress and cancel end to end: what Transport::progress hears, and what Transport::cancel does
// at each stage, against a real SMTP server (aiosmtpd) on 127.0.0.1.

#include "SendMail.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;
using test::MailServer;
using test::readBytes;
using test::ServerOptions;
using Stage = Progress::Stage;

// A message of about `attachmentBytes` plus its text, to the server at `server`.
Message messageWith(const MailServer& server, const QTemporaryDir& folder,
                    std::size_t attachmentBytes) {
    Message message;
    message.server = server.hostAndPort();
    message.recipient = "hanako@example.jp";
    message.sender = "taro@example.jp";
    message.subject = "進み具合";
    message.body = "本文です。\n";
    if (attachmentBytes > 0) {
        const QString path = folder.filePath(QStringLiteral("data.bin"));
        test::writeBytes(path, std::string(attachmentBytes, 'x'));
        message.attachmentPath = path.toStdString();
    }
    return message;
}

ServerOptions slowServer(const char* delay) {
    ServerOptions options;
    options.faults = {"--delay", QString::fromLatin1(delay)};
    return options;
}

// The user's cancel button: pressed from another thread, as the progress window's button would be,
// once the send has reported what `when` looks for and then `ready` holds (looked at every 10 ms
// for at most 10 s). Records every report.
class CancelButton {
public:
    explicit CancelButton(
        std::function<bool(const Progress&)> when,
        std::function<bool()> ready = [] { return true; })
        : when_(std::move(when)), ready_(std::move(ready)) {}
    ~CancelButton() {
        if (presser_.joinable())
            presser_.join();
    }

    Transport transport() {
        Transport transport;
        // Short waits: a send that did not notice the cancel ends with a time-out text instead.
        transport.connectTimeout = 3s;
        transport.replyTimeout = 3s;
        transport.dataEndTimeout = 10s;
        transport.cancel = &cancel_;
        transport.progress = [this](const Progress& progress) {
            reports.push_back(progress);
            if (!presser_.joinable() && when_(progress))
                presser_ = std::thread([this] {
                    for (int i = 0; i < 1000 && !ready_(); ++i)
                        std::this_thread::sleep_for(10ms);
                    cancel_ = true;
                });
        };
        return transport;
    }

    std::vector<Progress> reports;

private:
    std::function<bool(const Progress&)> when_;
    std::function<bool()> ready_;
    std::atomic<bool> cancel_{false};
    std::thread presser_;
};

// Waits (at most 30 s) until the server has seen `count` connections end: a server that is slow to
// read goes on with what it received once it reads again.
void waitForClosedConnections(const MailServer& server, int count) {
    for (int i = 0; i < 300 && server.closedConnections() < count; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.closedConnections(), count) << "the server never saw the connection end";
}

TEST(Progress, reportsConnectingThenTheBytesThenWaitingForTheWholeMessage) {
    MailServer server;
    QTemporaryDir folder;
    std::vector<Progress> reports;
    Transport transport;
    transport.progress = [&](const Progress& progress) { reports.push_back(progress); };
    ASSERT_EQ(sendMail(messageWith(server, folder, 3 * 1024 * 1024), transport), "");

    ASSERT_EQ(server.messages().size(), 1);
    const std::uint64_t size = readBytes(server.messages().first()).size();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().stage, Stage::Connecting);
    EXPECT_EQ(reports.front().sent, 0u);
    EXPECT_EQ(reports.back().stage, Stage::Waiting);
    EXPECT_EQ(reports.back().sent, size);
    EXPECT_EQ(reports.at(1).stage, Stage::Sending);
    EXPECT_EQ(reports.at(1).sent, 0u) << "the first report of the message is before its first byte";
    EXPECT_EQ(reports.at(reports.size() - 2).stage, Stage::Sending);
    EXPECT_EQ(reports.at(reports.size() - 2).sent, size) << "the last bytes were never reported";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].total, size);
        if (i > 0) {
            EXPECT_GE(reports[i].stage, reports[i - 1].stage);
            EXPECT_GE(reports[i].sent, reports[i - 1].sent);
            EXPECT_FALSE(reports[i].stage == reports[i - 1].stage &&
                         reports[i].sent == reports[i - 1].sent)
                << "a report that says nothing new";
        }
    }
}

TEST(Progress, aReportThatThrowsEndsTheSendWithNothingAtTheServer) {
    QTemporaryDir folder;
    const std::function<bool(const Progress&)> throwWhen[] = {
        [](const Progress& p) { return p.stage == Stage::Sending && p.sent == 0; },
        [](const Progress& p) { return p.stage == Stage::Sending && p.sent == p.total; },
    };
    for (const auto& when : throwWhen) {
        MailServer server;
        Transport transport;
        transport.progress = [&](const Progress& progress) {
            if (when(progress))
                throw std::runtime_error("the window is gone");
        };
        const std::string result = sendMail(messageWith(server, folder, 1024 * 1024), transport);
        EXPECT_NE(result.find("内部エラー: the window is gone"), std::string::npos) << result;
        waitForClosedConnections(server, 1);
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(Progress, aCancelBeforeTheEndOfDataLeavesNothingAtTheServer) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* delay;
        std::size_t attachmentBytes;
        std::function<bool(const Progress&)> when; // pressed once a report like this came
    } cases[] = {
        // The server has taken the connection but answers the greeting only after a while.
        {"while connecting", "greeting=3", 0,
         [](const Progress& p) { return p.stage == Stage::Connecting; }},
        // The server reads none of the message for a while: the client's writes back up in the
        // middle of the message. The bytes that went before the stall are reported too, though
        // they went faster than reports may come.
        {"in the middle of the message", "content=3", 10 * 1024 * 1024,
         [](const Progress& p) { return p.stage == Stage::Sending && p.sent > 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(slowServer(c.delay));
        CancelButton button(c.when, [&] { return server.connections() > 0; });
        EXPECT_EQ(sendMail(messageWith(server, folder, c.attachmentBytes), button.transport()),
                  "送信を取り消しました");
        ASSERT_FALSE(button.reports.empty());
        EXPECT_TRUE(c.when(button.reports.back()));
        EXPECT_LT(button.reports.back().sent, button.reports.back().total);
        waitForClosedConnections(server, 1);
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(Progress, aCancelWithTheLastBytesStillLeavesNothingAtTheServer) {
    // Pressed on the sending thread itself, as the report of the last bytes comes: the latest
    // moment at which the mail can be taken back.
    MailServer server;
    QTemporaryDir folder;
    std::atomic<bool> cancel{false};
    std::vector<Progress> reports;
    Transport transport;
    transport.cancel = &cancel;
    transport.progress = [&](const Progress& progress) {
        reports.push_back(progress);
        if (progress.stage == Stage::Sending && progress.sent == progress.total)
            cancel = true;
    };
    const SendResult result = sendAndKeep(messageWith(server, folder, 1024 * 1024), transport);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "送信を取り消しました");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().stage, Stage::Sending);
    waitForClosedConnections(server, 1);
    EXPECT_TRUE(server.messages().isEmpty());
}

// The attachment is read as it goes, so a file written to during the send would go half old,
// half new. A change seen in the middle cuts the connection before the end of data: the server
// keeps nothing, and the user learns which file it was.
TEST(Progress, anAttachmentChangedWhileItGoesLeavesNothingAtTheServer) {
    MailServer server;
    QTemporaryDir folder;
    const Message message = messageWith(server, folder, 8 * 1024 * 1024);
    bool changed = false;
    Transport transport;
    transport.progress = [&](const Progress& progress) {
        if (!changed && progress.stage == Stage::Sending && progress.sent > 1024 * 1024) {
            test::writeBytes(QString::fromStdString(message.attachmentPath), "上書きしました");
            changed = true;
        }
    };
    const std::string result = sendMail(message, transport);
    ASSERT_TRUE(changed) << "the send ended before a megabyte went";
    EXPECT_NE(result.find("添付ファイル「" + message.attachmentPath + "」"), std::string::npos)
        << result;
    EXPECT_NE(result.find("メールは送信していません"), std::string::npos) << result;
    waitForClosedConnections(server, 1);
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(Progress, aCancelAfterTheEndOfDataWaitsForTheServersAnswer) {
    const struct {
        QStringList faults;
        bool stored;
        const char* phrase; // of the result; empty for success
    } cases[] = {
        {{"--delay", "eod=1"}, true, ""},
        {{"--delay", "eod=1", "--fault", "eod=554 5.7.1 Rejected as spam"},
         false,
         "554 5.7.1 Rejected as spam"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults.join(' ').toStdString());
        ServerOptions options;
        options.faults = c.faults;
        MailServer server(options);
        QTemporaryDir folder;
        CancelButton button([](const Progress& p) { return p.stage == Stage::Waiting; });
        const std::string result = sendMail(messageWith(server, folder, 0), button.transport());
        if (*c.phrase == '\0')
            EXPECT_EQ(result, "");
        else
            EXPECT_NE(result.find(c.phrase), std::string::npos) << result;
        EXPECT_EQ(button.reports.back().stage, Stage::Waiting);
        EXPECT_EQ(server.messages().size(), c.stored ? 1 : 0);
    }
}

} // namespace
} // namespace fumikura::smtp
