// Sending end to end: the component against a real SMTP server (aiosmtpd) on 127.0.0.1, each
// received message read back by an independent reader (Python's email package).

#include "SendMail.h"

#include "GreetingName.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;
using test::certificates;
using test::expectWellFormedBytes;
using test::fromUtf8;
using test::MailServer;
using test::readBytes;
using test::readMail;
using test::ServerOptions;

// The address is followed by a tab and text shaped like a header. Every test that uses it checks
// that only the address reaches the envelope and the To field, and that the "12345" after the tab
// never appears in the stored message.
const char* const recipientBox = "hanako@example.jp\t>Message-ID: 12345";

Message messageTo(const std::string& server) {
    Message message;
    message.server = server;
    message.recipient = recipientBox;
    message.sender = "taro@example.jp";
    message.subject = "テスト";
    message.body = "こんにちは。\n";
    return message;
}

// The tests pass "plain", "starttls" or "implicit" as the mode. Cert and key stay empty unless a
// case supplies the wrong-name pair.
ServerOptions tlsServer(const char* mode, const QString& cert = {}, const QString& key = {}) {
    ServerOptions options;
    options.tls = QString::fromLatin1(mode);
    options.cert = cert;
    options.key = key;
    return options;
}

// Faults come as command-line pairs and are passed on unchanged. For example {"--fault", "rcpt=550
// 5.1.1 No such user"} gives a step name, '=', and the reply the server gives at that step.
ServerOptions faultyServer(const QStringList& faults) {
    ServerOptions options;
    options.faults = faults;
    return options;
}

// A server that offers STARTTLS, with mail_server.py's `faults`.
ServerOptions startTlsServer(const QStringList& faults) {
    ServerOptions options = tlsServer("starttls");
    options.faults = faults;
    return options;
}

// Only the CA file is set. An empty QString gives an empty path, which the last certificate case
// uses to fall back to the system's authorities.
Transport trusting(const QString& caFile) {
    Transport transport;
    transport.caFile = caFile.toStdString();
    return transport;
}

// Short waits for the cases where the server stays silent: distinct, so that the error text
// shows which one ran out.
Transport impatient() {
    // The three waits are 2, 3 and 4 seconds. The tests tell them apart by "2 秒", "3 秒" and "4 秒":
    // the connect wait covers the greeting and EHLO, the reply wait covers steps such as RCPT TO
    // and DATA, and the data-end wait covers the reply after the message data.
    Transport transport;
    transport.connectTimeout = 2s;
    transport.replyTimeout = 3s;
    transport.dataEndTimeout = 4s;
    return transport;
}

// The first `count` characters (code points) of `source` repeated.
std::string characters(const QString& source, int count) {
    // toUcs4 counts a character outside the BMP, such as 𠮷 or 😀, as one element rather than a
    // surrogate pair. The index i % all.size() starts the source over once count passes its
    // length, so count 1 gives "会". `source` must not be empty. A count can end inside the joined
    // family emoji, since code points are counted, not graphemes.
    const QList<uint> all = source.toUcs4();
    QList<uint> taken;
    for (int i = 0; i < count; ++i)
        taken << all[i % all.size()];
    // uint and char32_t are both 32-bit here, so the list's data can be read as UTF-32.
    // toStdString then gives UTF-8 bytes.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(taken.constData()), taken.size())
        .toStdString();
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// `text` with every occurrence of `part` taken out.
std::string without(std::string text, std::string_view part) {
    // After an erase the search goes on from the same index, because the following text has moved
    // into place. without("a221b221", "221") gives "ab".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// The raw message without its one random text, the unique part of the Message-ID (which the
// multipart boundary repeats): it could hold by chance any digits a test looks for.
std::string withoutMessageId(const std::string& raw) {
    // The search includes the leading CRLF and the '<'. The recipient text ">Message-ID: 12345"
    // after a tab has neither, so it is never taken for the field.
    const std::size_t field = raw.find("\r\nMessage-ID: <");
    const std::size_t start = raw.find('<', field);
    const std::size_t end = raw.find('@', start);
    // If the field is missing, `start` and then `end` are npos as well, so this one check covers
    // every failed search.
    if (field == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no Message-ID in the message";
        return raw;
    }
    // Everything between '<' and '@' is removed at every place it occurs, so the copies inside the
    // multipart boundary go too.
    return without(raw, std::string_view(raw).substr(start + 1, end - start - 1));
}

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    // Binding to port 0 lets the kernel choose a free port. Closing the socket right away leaves
    // nothing listening there, so a connection to the returned port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool somethingListensOnPort25() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(25);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback a refusal comes back at once, so this blocking connect does not hold up the
    // test.
    const bool listening =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

// A server of another kind on 127.0.0.1, as a user may name by mistake: greets the first
// connection with `greeting` and then reads until the client goes.
class OtherServer {
public:
    // listen() runs before the thread starts, so a client that connects early waits in the queue
    // until accept().
    explicit OtherServer(std::string greeting) : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the scripted server cannot listen");
        port_ = ntohs(address.sin_port);
        // The thread owns its copy of the greeting and serves just one connection.
        thread_ = std::thread([this, greeting = std::move(greeting)] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            ::send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            char buffer[512];
            // Reading until recv returns 0 or an error keeps the connection open. The client then
            // has to judge by the greeting alone, not by the connection closing.
            while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(connection);
        });
    }
    ~OtherServer() {
        ::shutdown(listener_, SHUT_RDWR); // ends an accept() that is still waiting
        // The join comes before close(), so the thread never uses a descriptor that has already
        // been closed.
        thread_.join();
        ::close(listener_);
    }
    OtherServer(const OtherServer&) = delete;
    OtherServer& operator=(const OtherServer&) = delete;

    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // The listening socket. The constructor fills port_ from getsockname.
    int listener_;
    int port_ = 0;
    std::thread thread_;
};

// One server takes all five cases in turn. Subjects of 1, 30, 100 and 300 code points, plus one
// plain ASCII subject, are each sent, read back as raw bytes and parsed.
TEST(SendMail, deliversSubjectsAndBodiesOfEveryLengthAndKindExactly) {
    const QString source = QStringLiteral("会議のお知らせ ①～ｶﾀｶﾅ 𠮷野家 😀 Meeting at 10:00 "
                                          "👨‍👩‍👧 ﾃｽﾄ 〜よろしく ");
    const struct {
        std::string subject;
        std::string body;
        // The body as the reader returns it: each lone CR, lone LF or CRLF becomes CRLF. Lines of
        // dots come back unchanged, which a lone "." line would break if it ended the data early.
        std::string decodedBody;
    } cases[] = {
        {characters(source, 1), "本文\n", "本文\r\n"},
        {characters(source, 30), "Dots:\n.\n..\n.x", "Dots:\r\n.\r\n..\r\n.x"},
        {characters(source, 100), "拝啓\n.\n..\n.x", "拝啓\r\n.\r\n..\r\n.x"},
        {characters(source, 300), "line\r\nbreaks\rof every\nkind\n",
         "line\r\nbreaks\r\nof every\r\nkind\r\n"},
        {"Plain ASCII subject", "", ""},
    };
    MailServer server;
    QTemporaryDir folder;
    // Collects every Message-ID so that the final check can find one used twice.
    std::set<QString> messageIds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        Message message = messageTo(server.hostAndPort());
        message.subject = c.subject;
        message.body = c.body;
        ASSERT_EQ(sendMail(message), "");

        // The cases run one after another, so the last stored file is the message just sent.
        const QString stored = server.messages().last();
        const std::string raw = readBytes(stored);
        expectWellFormedBytes(raw);
        // The Message-ID is taken out first, because its random hex part could contain "12345" by
        // chance.
        EXPECT_FALSE(contains(withoutMessageId(raw), "12345"))
            << "the extra header text reached the message";

        // The folder receives anything the reader saves from the message.
        const QJsonObject mail = readMail(stored, folder.path());
        EXPECT_EQ(mail["subject"].toString(), fromUtf8(c.subject));
        EXPECT_EQ(mail["body"].toString(), fromUtf8(c.decodedBody));
        EXPECT_EQ(mail["from"][0]["address"].toString(), "taro@example.jp");
        EXPECT_EQ(mail["to"].toArray().size(), 1);
        EXPECT_EQ(mail["to"][0]["address"].toString(), "hanako@example.jp");
        EXPECT_EQ(mail["mime_version"].toString(), "1.0");
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << raw.substr(0, 3000);

        const QString id = mail["message_id"].toString();
        // The expected form is 32 lowercase hex digits followed by the sender's domain, in angle
        // brackets.
        EXPECT_TRUE(QRegularExpression("^<[0-9a-f]{32}@example\\.jp>$").match(id).hasMatch())
            << id.toStdString();
        messageIds.insert(id);

        // The index counts from zero, so the latest envelope is at size minus one.
        const QJsonObject envelope =
            server.envelope(static_cast<int>(server.messages().size()) - 1);
        EXPECT_EQ(envelope["mail_from"].toString(), "taro@example.jp");
        EXPECT_EQ(envelope["rcpt_tos"].toArray(), QJsonArray({"hanako@example.jp"}));
        // The server here is built with default options, and the test expects the message to have
        // gone without TLS.
        EXPECT_FALSE(envelope["tls"].toBool());
    }
    // With five cases the set holds five ids only if all of them differ.
    EXPECT_EQ(messageIds.size(), std::size(cases)) << "a Message-ID was used twice";
}

TEST(SendMail, stampsTheLocalOffsetIntoTheDate) {
    MailServer server;
    ASSERT_EQ(sendMail(messageTo(server.hostAndPort())), "");
    const QJsonObject mail = readMail(server.messages().last());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, so dividing by 60 gives minutes. For a +0900 zone this
    // is 32400 / 60 = 540.
    EXPECT_EQ(mail["date_utc_offset_minutes"].toInt(), local.tm_gmtoff / 60);
}

TEST(SendMail, sendsATenMegabyteAttachmentWithAJapaneseName) {
    QTemporaryDir folder;
    // The file name mixes CJK, a circled digit, half-width kana and a character outside the BMP.
    // The name has to survive header encoding as well as the file system.
    const QString path = folder.filePath(QStringLiteral("2025年 夏の旅行 ①～ｱﾙﾊﾞﾑ 𠮷.jpg"));
    // The explicit length of 13 is needed because the literal contains NUL bytes. Built from a
    // char pointer alone, the string would stop at the first \x00.
    std::string bytes = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13);
    // A fixed seed makes the filler the same on every run. Each step takes the top 8 bits of the
    // state, and one byte per pass means the loop stops at exactly 10 * 1024 * 1024 bytes.
    std::uint32_t state = 12345;
    while (bytes.size() < 10 * 1024 * 1024) {
        state = state * 1664525u + 1013904223u;
        bytes += static_cast<char>(state >> 24);
    }
    test::writeBytes(path, bytes);

    MailServer server;
    Message message = messageTo(server.hostAndPort());
    message.subject = "写真を送ります";
    // Lines of dots are sent next to a large attachment, so body handling is checked in a
    // multipart message too.
    message.body = "写真です。\n.\n..\n.x";
    message.attachmentPath = path.toStdString();
    ASSERT_EQ(sendMail(message), "");

    ASSERT_EQ(server.messages().size(), 1);
    const std::string raw = readBytes(server.messages().first());
    expectWellFormedBytes(raw);
    const QJsonObject mail = readMail(server.messages().first(), folder.path());
    EXPECT_EQ(mail["subject"].toString(), "写真を送ります");
    EXPECT_EQ(mail["body"].toString(), "写真です。\r\n.\r\n..\r\n.x");
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // Both name fields the reader reports must carry the full file name.
    EXPECT_EQ(attachments[0]["filename"].toString(), "2025年 夏の旅行 ①～ｱﾙﾊﾞﾑ 𠮷.jpg");
    EXPECT_EQ(attachments[0]["name"].toString(), "2025年 夏の旅行 ①～ｱﾙﾊﾞﾑ 𠮷.jpg");
    EXPECT_EQ(attachments[0]["content_type"].toString(), "image/jpeg");
    // This compares with == instead of EXPECT_EQ, which would print both 10 MiB strings when the
    // check fails.
    EXPECT_TRUE(readBytes(attachments[0]["saved"].toString()) == bytes)
        << "the attachment arrived changed";
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
}

TEST(SendMail, sendsToEveryRecipientAndIgnoresTheExtraHeaderText) {
    MailServer server;
    Message message = messageTo(server.hostAndPort());
    // The recipients are separated by ", ", ";", an ideographic space and finally a tab. After the
    // tab comes the ignored text, so exactly four addresses are expected.
    message.recipient = "a@example.jp, b@example.jp;c@example.jp　d@example.jp\t>Message-ID: 12345";
    // A sender in "name <address>" form must give the bare address for MAIL FROM and keep the
    // display name in the From header.
    message.sender = "山田 太郎 <taro@example.jp>";
    ASSERT_EQ(sendMail(message), "");
    const QJsonObject envelope = server.envelope(0);
    EXPECT_EQ(envelope["rcpt_tos"].toArray(),
              QJsonArray({"a@example.jp", "b@example.jp", "c@example.jp", "d@example.jp"}));
    EXPECT_EQ(envelope["mail_from"].toString(), "taro@example.jp");
    const QJsonObject mail = readMail(server.messages().first());
    EXPECT_EQ(mail["to"].toArray().size(), 4);
    EXPECT_EQ(mail["from"][0]["name"].toString(), "山田 太郎");
    EXPECT_FALSE(contains(withoutMessageId(readBytes(server.messages().first())), "12345"));
}

// The port stays zero, and the result of inet_pton is not checked. Callers pass only valid
// literals.
sockaddr_in ipv4(const char* text) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

sockaddr_in6 ipv6(const char* text) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, text, &address.sin6_addr);
    return address;
}

// EHLO and HELO give the host's fully qualified name or, where it has none, the address literal
// of the local end of the connection (RFC 5321); strict relays refuse a bare host name.
TEST(GreetingName, isTheFullyQualifiedNameOrElseTheAddressLiteral) {
    const sockaddr_in v4 = ipv4("192.0.2.7");
    const sockaddr_in6 v6 = ipv6("2001:db8::7");
    // An IPv4-mapped IPv6 address, which the cases expect to be written as a plain IPv4 literal.
    const sockaddr_in6 mapped = ipv6("::ffff:192.0.2.7");
    const auto* local4 = reinterpret_cast<const sockaddr*>(&v4);
    const auto* local6 = reinterpret_cast<const sockaddr*>(&v6);
    // Names that pass keep their case and any punycode. The literal replaces a single label, an
    // empty name, localhost forms, address text, a trailing dot, an underscore, a leading hyphen,
    // an empty label, a 64-character label and non-ASCII text. The last case expects an empty
    // result when no usable name meets a null local address.
    const struct {
        std::string hostName;
        const sockaddr* local;
        const char* name;
    } cases[] = {
        {"pc1.example.jp", local4, "pc1.example.jp"},
        {"PC-1.Example.JP", nullptr, "PC-1.Example.JP"},
        {"xn--eckwd4c7c.xn--zckzah.jp", local4, "xn--eckwd4c7c.xn--zckzah.jp"},
        {"vm", local4, "[192.0.2.7]"},
        {"vm", local6, "[IPv6:2001:db8::7]"},
        {"vm", reinterpret_cast<const sockaddr*>(&mapped), "[192.0.2.7]"},
        {"", local4, "[192.0.2.7]"},
        {"localhost", local4, "[192.0.2.7]"},
        {"localhost.localdomain", local4, "[192.0.2.7]"},
        {"vm.localdomain", local4, "[192.0.2.7]"},
        {"192.168.1.2", local4, "[192.0.2.7]"},
        {"pc1.example.jp.", local4, "[192.0.2.7]"},
        {"pc_1.example.jp", local4, "[192.0.2.7]"},
        {"-pc.example.jp", local4, "[192.0.2.7]"},
        {"pc..example.jp", local4, "[192.0.2.7]"},
        {std::string(64, 'a') + ".example.jp", local4, "[192.0.2.7]"},
        {"パソコン.example.jp", local4, "[192.0.2.7]"},
        {"vm", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(greetingName(c.hostName, c.local), c.name) << c.hostName;
    // The path is "/" followed by the name, with '[', ':' and ']' percent-encoded. For example
    // "[IPv6:2001:db8::7]" becomes "/%5BIPv6%3A2001%3Adb8%3A%3A7%5D", and an empty name gives an
    // empty path.
    EXPECT_EQ(greetingUrlPath("pc1.example.jp"), "/pc1.example.jp");
    EXPECT_EQ(greetingUrlPath("[IPv6:2001:db8::7]"), "/%5BIPv6%3A2001%3Adb8%3A%3A7%5D");
    EXPECT_EQ(greetingUrlPath(""), "");
}

// The name look-up before the connection cannot be stopped (glibc has no way to), so the send
// waits for it on the side: a cancel or the connect wait ends the wait at once, and the look-up
// left behind ends on its own later; an answer or an error that comes in time is passed on.
TEST(GreetingName, aLookUpThatHangsGivesWayToTheCancel) {
    using namespace std::chrono_literals;
    // The gate is held through a shared_ptr that `hangs` captures by value. A look-up left running
    // after awaitLookup returns therefore keeps the gate alive until it ends.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool ended = false;
    };
    const auto gate = std::make_shared<Gate>();
    // Blocks until the test opens the gate, then records that it ended and wakes the waiting test.
    const auto hangs = [gate] {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->open; });
        gate->ended = true;
        gate->changed.notify_all();
        return std::string("late.example.jp");
    };
    std::atomic<bool> cancel{false};
    // Sets the cancel flag 100 ms after the start, while the look-up is still blocked.
    std::thread presser([&] {
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    // No value is expected, because the cancel came before any answer.
    EXPECT_EQ(awaitLookup(
                  hangs, [&] { return cancel.load(); }, 10ms),
              std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;
    presser.join();
    // The 5 s bound only has to be well below a look-up that never ends.
    EXPECT_LT(waited, 5s) << "the send waited for the look-up after the cancel";
    // Here the cancel is already set before the call, and again no value is expected.
    EXPECT_EQ(awaitLookup(
                  hangs, [] { return true; }, 10ms),
              std::nullopt)
        << "a send cancelled before the look-up still looked up";

    // The look-up left behind ends once it may, and frees what it held.
    {
        // Opening the gate lets each blocked look-up return. The 10 s wait checks that it really
        // ends and sets `ended`.
        std::unique_lock lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
        EXPECT_TRUE(gate->changed.wait_for(lock, 10s, [&] { return gate->ended; }));
    }
    // An answer that arrives before any cancel is passed through unchanged.
    EXPECT_EQ(awaitLookup([] { return std::string("pc1.example.jp"); }, [] { return false; }, 10ms),
              "pc1.example.jp");
    // An exception thrown by the look-up is expected to reach the caller of awaitLookup.
    EXPECT_THROW(awaitLookup([]() -> std::string { throw std::runtime_error("no memory"); },
                             [] { return false; }, 10ms),
                 std::runtime_error);
}

// The second run refuses EHLO, so the name is checked on the HELO path as well.
TEST(SendMail, greetsWithAFullyQualifiedNameOrTheAddressLiteral) {
    for (const QStringList& faults :
         {QStringList(), QStringList{"--fault", "ehlo=502 5.5.2 EHLO not implemented"}}) {
        SCOPED_TRACE(faults.join(' ').toStdString());
        MailServer server(faultyServer(faults));
        ASSERT_EQ(sendMail(messageTo(server.hostAndPort())), "");
        // The server's envelope records the name from the greeting command in both runs.
        const std::string name = server.envelope(0)["ehlo_name"].toString().toStdString();
        // The server is at 127.0.0.1, and so is the local end of the connection.
        EXPECT_TRUE(isFullyQualifiedName(name) || name == "[127.0.0.1]") << name;
    }
}

TEST(SendMail, usesStartTlsWhenOfferedAndVerifiesTheCertificate) {
    MailServer server(tlsServer("starttls"));
    // With the test authority trusted, STARTTLS succeeds and the envelope must show TLS.
    EXPECT_EQ(sendMail(messageTo(server.hostAndPort()), trusting(certificates().caFile)), "");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.envelope(0)["tls"].toBool());
}

TEST(SendMail, usesTlsFromTheFirstByteForSmtps) {
    MailServer server(tlsServer("implicit"));
    const std::string url = "smtps://" + server.hostAndPort();
    EXPECT_EQ(sendMail(messageTo(url), trusting(certificates().caFile)), "");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.envelope(0)["tls"].toBool());
}

TEST(SendMail, neverSendsInTheClearWhereTheConnectionMustBeEncrypted) {
    // On a port of submission (the test names its server's port as one).
    const struct {
        const char* name;
        ServerOptions server;
        const char* refusal; // quoted in the text; empty when STARTTLS was not offered
    } cases[] = {
        {"a server without STARTTLS", tlsServer("plain"), ""},
        {"STARTTLS stripped from the EHLO reply", startTlsServer({"--hide-starttls"}), ""},
        {"STARTTLS refused", startTlsServer({"--fault", "starttls=454 4.7.0 TLS not available"}),
         "サーバーの応答: 454 4.7.0 TLS not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(c.server);
        Transport transport = trusting(certificates().caFile);
        // Naming the server's own port as a submission port makes the client insist on encryption
        // there.
        transport.submissionPorts = {server.port()};
        const std::string error = sendMail(messageTo(server.hostAndPort()), transport);
        const std::string name = "送信サーバー「" + server.hostAndPort() + "」";
        // For the two cases with an empty refusal, the empty phrase is found in any text, so that
        // check passes without testing anything.
        for (const std::string& phrase :
             {name + "との接続を暗号化（TLS）できなかったため", std::string(c.refusal),
              std::string("メールは送信されていません"), std::string("ネットワーク機器"),
              std::string("ポート番号"), std::string("「127.0.0.1:587」か「smtps://127.0.0.1」")}) {
            EXPECT_TRUE(contains(error, phrase.c_str())) << error;
        }
        // commands() lists MAIL and RCPT as the server saw them. Empty means the client stopped
        // before MAIL FROM.
        EXPECT_TRUE(server.commands().isEmpty()) << "the server saw MAIL FROM";
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, offThePortsOfSubmissionAServerWithoutStartTlsGetsTheMailInTheClear) {
    // As mail between servers goes: port 25 and the like, without a password.
    for (const QStringList& faults :
         {QStringList{"--hide-starttls"}, QStringList{"--fault", "starttls=454 4.7.0 Not now"}}) {
        // The first run hides STARTTLS and the second refuses it. In both, the mail is expected to
        // arrive without TLS.
        SCOPED_TRACE(faults.join(' ').toStdString());
        MailServer server(startTlsServer(faults));
        EXPECT_EQ(sendMail(messageTo(server.hostAndPort()), trusting(certificates().caFile)), "");
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_FALSE(server.envelope(0)["tls"].toBool());
    }
}

TEST(SendMail, refusesServersWhoseCertificateItCannotTrust) {
    // The cases pair an untrusted authority or a certificate issued to another name with both
    // STARTTLS and implicit TLS. The last case leaves the CA file empty.
    const test::Certificates& made = certificates();
    const struct {
        ServerOptions server;
        QString caFile;
        const char* why;
    } cases[] = {
        {tlsServer("starttls"), made.otherCaFile, "信頼できる認証局"},
        {tlsServer("starttls", made.wrongNameCert, made.wrongNameKey), made.caFile,
         "サーバー名「127.0.0.1」のものではありません"},
        {tlsServer("implicit"), made.otherCaFile, "信頼できる認証局"},
        {tlsServer("implicit", made.wrongNameCert, made.wrongNameKey), made.caFile,
         "サーバー名「127.0.0.1」のものではありません"},
        // The system's authorities do not know the test authority either.
        {tlsServer("starttls"), QString(), "信頼できる認証局"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.tls.toStdString() + " " + c.caFile.toStdString());
        MailServer server(c.server);
        const std::string url =
            (c.server.tls == QLatin1String("implicit") ? "smtps://" : "") + server.hostAndPort();
        const std::string error = sendMail(messageTo(url), trusting(c.caFile));
        EXPECT_TRUE(contains(error, "証明書を確認できませんでした")) << error;
        EXPECT_TRUE(contains(error, c.why)) << error;
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// Each case makes one step fail. A 4xx reply must be called temporary ("一時的"), and when both EHLO
// and HELO are refused, the HELO reply is the one quoted.
TEST(SendMail, reportsTheServersFailingReplyWithTheStepItAnswered) {
    const struct {
        QStringList faults;
        std::vector<const char*> phrases;
    } cases[] = {
        {{"--fault", "greeting=554 5.3.2 No service here"},
         {"接続直後のあいさつ", "554 5.3.2 No service here"}},
        {{"--fault", "greeting=421 4.3.2 Too busy"}, {"421 4.3.2 Too busy", "一時的"}},
        {{"--fault", "ehlo=550 5.7.1 Go away", "--fault", "helo=550 5.7.1 Go away too"},
         {"EHLO/HELO", "550 5.7.1 Go away too"}},
        {{"--fault", "mail=553 5.1.8 Sender address rejected"},
         {"差出人のメールアドレス「taro@example.jp」", "553 5.1.8 Sender address rejected"}},
        {{"--fault", "mail=451 4.3.0 Try again later"}, {"451 4.3.0 Try again later", "一時的"}},
        {{"--fault", "rcpt=550 5.1.1 No such user"},
         {"宛先「hanako@example.jp」", "受け付けられませんでした", "550 5.1.1 No such user"}},
        {{"--fault", "data=554 5.5.1 No valid recipients"},
         {"DATA（本文送信の開始）", "554 5.5.1 No valid recipients"}},
        {{"--fault", "eod=552 5.3.4 Message too big"},
         {"受け取りを断りました", "552 5.3.4 Message too big"}},
        {{"--fault", "eod=451 4.7.1 Greylisted"}, {"451 4.7.1 Greylisted", "一時的"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults.join(' ').toStdString());
        MailServer server(faultyServer(c.faults));
        const std::string error = sendMail(messageTo(server.hostAndPort()));
        for (const char* phrase : c.phrases)
            EXPECT_TRUE(contains(error, phrase)) << error;
        // The error must name the server exactly as it was given.
        EXPECT_TRUE(contains(error, ("送信サーバー「" + server.hostAndPort() + "」").c_str()))
            << error;
        // libcurl's goodbye is no failure: the reply to QUIT ("221 Bye") is never the one
        // quoted. The server's name is taken out first, as its port may contain "221".
        EXPECT_FALSE(contains(without(error, server.hostAndPort()), "221")) << error;
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, sendsToNobodyWhenTheServerRefusesSomeRecipientsAndNamesEachOne) {
    const struct {
        const char* name;
        QStringList faults;
        const char* recipients;
        std::vector<const char*> phrases;
        // Only the first case names an accepted recipient. For the others the member stays nullptr
        // and the check below is skipped.
        const char* accepted = nullptr; // a recipient the server took
    } cases[] = {
        {"two of three",
         {"--refuse", "nobody@example.jp", "--refuse", "typo@exmaple.jp"},
         "nobody@example.jp hanako@example.jp typo@exmaple.jp",
         {"宛先「nobody@example.jp」（サーバーの応答: 550 5.1.1 <nobody@example.jp>: Recipient "
          "address rejected: User unknown）、「typo@exmaple.jp」（サーバーの応答: 550 5.1.1 "
          "<typo@exmaple.jp>: Recipient address rejected: User unknown）は",
          "受け付けられた宛先も含め、メールはだれにも送信されていません",
          "宛先のメールアドレスは存在しません。つづりにまちがいがないか確かめてください。\n\n宛先"
          "「",
          "まちがいを直すか、その宛先を外してから、もう一度送信してください"},
         "hanako@example.jp"},
        {"the only one",
         {"--fault", "rcpt=550 5.1.1 No such user"},
         "hanako@example.jp",
         {"宛先「hanako@example.jp」（サーバーの応答: 550 5.1.1 No such user）は",
          "メールは送信されていません", "つづりにまちがいがないか確かめてください"}},
        {"for now",
         {"--fault", "rcpt=450 4.2.1 Mailbox busy"},
         "a@example.jp b@example.jp",
         {"「a@example.jp」（サーバーの応答: 450 4.2.1 Mailbox busy）、「b@example.jp」",
          "一時的に受け取りを見合わせました", "しばらくしてからもう一度送信してください"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(faultyServer(c.faults));
        Message message = messageTo(server.hostAndPort());
        message.recipient = c.recipients;
        const std::string error = sendMail(message);
        for (const char* phrase : c.phrases)
            EXPECT_TRUE(contains(error, phrase)) << error;
        if (c.accepted != nullptr) {
            EXPECT_FALSE(contains(error, c.accepted))
                << "an accepted recipient is named: " << error;
        }
        // Every recipient was tried, and the connection ended before DATA.
        const QStringList rcpt(QString::fromLatin1(c.recipients).split(' ').size(), "RCPT");
        // Exactly MAIL and then every RCPT must be seen, with no DATA, so no recipient received
        // the message.
        EXPECT_EQ(server.commands(), QStringList{"MAIL"} + rcpt);
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// `bytes` as the size texts give it: MB of 2^20 bytes, one decimal, rounded up.
std::string megabytesUp(std::uint64_t bytes) {
    char text[32];
    // The size is rounded up to a tenth of 2^20 bytes. For example 1,500,000 bytes gives 14.31,
    // which rounds up to 15 and prints "1.5 MB", while exactly 1,048,576 bytes gives "1.0 MB".
    std::snprintf(text, sizeof text, "%.1f MB", std::ceil(bytes * 10.0 / (1 << 20)) / 10);
    return text;
}

TEST(SendMail, sendsNothingToAServerThatAnnouncesASmallerSize) {
    QTemporaryDir folder;
    const QString photo = folder.filePath("photo.jpg");
    test::writeBytes(photo, std::string(1024 * 1024, 'x')); // about 1.4 MB as it goes
    // `faults` is taken by value, so appending the 1 << 20 limit changes only this copy.
    const auto limited = [](const char* tls, QStringList faults) {
        ServerOptions options = tlsServer(tls);
        options.faults = faults << "--size-limit" << QString::number(1 << 20);
        return options;
    };
    const struct {
        const char* name;
        ServerOptions server;
        bool submissionPort;
        bool mailFrom; // MAIL FROM may go (and reach the server before the connection ends)
    } cases[] = {
        {"in the clear", limited("plain", {}), false, false},
        {"inside STARTTLS", limited("starttls", {}), false, false},
        {"on a port of submission", limited("starttls", {}), true, false},
        // Without TLS after all, no later EHLO reply than the first: MAIL FROM goes, no more.
        {"STARTTLS refused", limited("starttls", {"--fault", "starttls=454 4.7.0 Not now"}), false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server(c.server);
        Message message = messageTo(server.hostAndPort());
        message.attachmentPath = photo.toStdString();
        Transport transport = trusting(certificates().caFile);
        if (c.submissionPort)
            transport.submissionPorts = {server.port()};
        std::uint64_t total = 0;
        // Keeps the total from the last progress report. If progress is never reported, it stays 0
        // and the expected text reads "0.0 MB".
        transport.progress = [&](const Progress& progress) { total = progress.total; };
        const std::string error = sendMail(message, transport);
        EXPECT_TRUE(contains(error, ("送信サーバー「" + server.hostAndPort() +
                                     "」が受け取るメールは 1.0 MB までですが、このメールは " +
                                     megabytesUp(total) + " あります。メールは送信されていません。")
                                        .c_str()))
            << error;
        EXPECT_TRUE(contains(error, "添付ファイルを小さくしてから")) << error;
        // After a refused STARTTLS, MAIL FROM may or may not reach the server before the
        // connection ends. Only when it does must it be the single command seen.
        if (c.mailFrom && !server.commands().isEmpty()) {
            EXPECT_EQ(server.commands(), QStringList{"MAIL"});
        } else {
            EXPECT_TRUE(server.commands().isEmpty()) << "the server saw MAIL FROM";
        }
        EXPECT_TRUE(server.messages().isEmpty());
    }

    // A message within the limit goes.
    MailServer server(limited("plain", {}));
    EXPECT_EQ(sendMail(messageTo(server.hostAndPort())), "");
    EXPECT_EQ(server.messages().size(), 1);
}

// At RCPT a 552 code does not decide the outcome by itself. The cases expect "Message exceeds" to
// count as too large, but "5.2.2 Mailbox full" and a 452 for too many recipients to count as
// refused recipients.
TEST(SendMail, reportsARefusalForTheSizeAsAMessageTooLarge) {
    const struct {
        const char* fault;
        bool tooLarge; // otherwise a refused recipient
    } cases[] = {
        {"mail=552 5.3.4 Message size exceeds fixed limit", true},
        {"rcpt=552 Message exceeds the recipient's limit", true},
        {"eod=552 Error: Too much mail data", true},
        {"mail=452 Message size exceeds remaining storage", true},
        {"rcpt=552 5.2.2 Mailbox full", false},
        {"rcpt=452 4.5.3 Too many recipients", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        MailServer server(faultyServer({"--fault", QString::fromUtf8(c.fault)}));
        const std::string error = sendMail(messageTo(server.hostAndPort()));
        const std::string fault = c.fault;
        // The reply is the text after '='. For example "mail=552 5.3.4 …" gives "552 5.3.4 …".
        const std::string reply = fault.substr(fault.find('=') + 1);
        if (c.tooLarge) {
            EXPECT_TRUE(
                contains(error, ("が、メールが大きすぎるとして受け取りを断りました（サーバー"
                                 "の応答: " +
                                 reply + "）。このメールは ")
                                    .c_str()))
                << error;
            EXPECT_TRUE(contains(error, " バイト あります。")) << error;
            // A size refusal must not be blamed on the sender, even when the refusal came at MAIL
            // FROM.
            EXPECT_FALSE(contains(error, "差出人")) << error;
        } else {
            EXPECT_TRUE(
                contains(error, ("宛先「hanako@example.jp」（サーバーの応答: " + reply).c_str()))
                << error;
        }
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, fallsBackToHeloWhenEhloIsRefused) {
    MailServer server(faultyServer({"--fault", "ehlo=502 5.5.2 EHLO not implemented"}));
    EXPECT_EQ(sendMail(messageTo(server.hostAndPort())), "");
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SendMail, givesUpOnASilentServerAfterTheWaitForTheStep) {
    const struct {
        const char* stage;
        std::vector<const char*> phrases;
    } cases[] = {
        {"greeting", {"2 秒以内に接続できませんでした", "接続直後のあいさつ"}},
        {"ehlo", {"2 秒以内に接続できませんでした", "EHLO/HELO"}},
        {"rcpt", {"3 秒待っても応答がありませんでした", "RCPT TO", "送信されていません"}},
        {"eod", {"4 秒待っても返事がありませんでした", "届いたかどうかは分かりません"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // The server stays silent at one stage, and the impatient waits decide which number the
        // text gives.
        MailServer server(faultyServer({"--silent", c.stage}));
        const std::string error = sendMail(messageTo(server.hostAndPort()), impatient());
        for (const char* phrase : c.phrases)
            EXPECT_TRUE(contains(error, phrase)) << error;
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, reportsAConnectionThatDrops) {
    QTemporaryDir folder;
    const QString big = folder.filePath("big.bin");
    // A 4 MiB attachment gives the "content" stage data to be cut off in the middle of.
    test::writeBytes(big, std::string(4 * 1024 * 1024, 'x'));
    const struct {
        const char* stage;
        const char* step;
        const char* outcome;
    } cases[] = {
        {"greeting", "接続直後のあいさつ", "送信されていません"},
        {"mail", "MAIL FROM", "送信されていません"},
        {"content", "", ""},
        {"eod", "本文の送信終了", "届いたかどうかは分かりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        MailServer server(faultyServer({"--drop", c.stage}));
        Message message = messageTo(server.hostAndPort());
        message.attachmentPath = big.toStdString();
        const std::string error = sendMail(message, impatient());
        EXPECT_TRUE(contains(error, "接続が途中で切れました")) << error;
        EXPECT_TRUE(contains(error, c.step)) << error;
        EXPECT_TRUE(contains(error, c.outcome)) << error;
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, leavesNoMessageAtTheServerWhenItGivesUp) {
    // The server goes on after the client has given up, and takes whatever came before the
    // client closed. A client that ended the message data on its way out would leave an empty
    // or a truncated message there.
    QTemporaryDir folder;
    const QString big = folder.filePath("big.bin");
    // The 10 MiB attachment is used only by the content case.
    test::writeBytes(big, std::string(10 * 1024 * 1024, 'x'));
    const struct {
        const char* delay;
        const char* attachment;
        const char* phrase;
    } cases[] = {
        {"data=5", "", "3 秒待っても応答がありませんでした（DATA"},
        {"content=5", "big", "本文を送れないまま 3 秒"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        MailServer server(faultyServer({"--delay", c.delay}));
        Message message = messageTo(server.hostAndPort());
        // A non-empty attachment text means the case uses the large file.
        if (*c.attachment)
            message.attachmentPath = big.toStdString();
        const std::string error = sendMail(message, impatient());
        EXPECT_TRUE(contains(error, c.phrase)) << error;
        // Polls up to 300 × 100 ms, about 30 s, until the server has seen the connection close.
        // Only then can an empty message list show that nothing was stored.
        for (int i = 0; i < 300 && server.closedConnections() < 1; ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(server.closedConnections(), 1) << "the server never saw the connection end";
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SendMail, recognisesAServerOfAnotherKindFromItsFirstLine) {
    const struct {
        std::string greeting;
        const char* what;
    } cases[] = {
        {"* OK [CAPABILITY IMAP4rev1] ready\r\n", "IMAP のサーバーが応答しました"},
        {"+OK POP3 server ready\r\n", "POP3 のサーバーが応答しました"},
        {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", "ウェブ（HTTP）"},
        // A TLS server's first flight, as on a port that wants TLS from the first byte: a
        // ServerHello record whose length happens to be a line feed, as some byte of the
        // certificates that follow always is.
        {std::string("\x16\x03\x03\x00\x0a\x02\x00\x00\x06\x03\x03\x8f\x1e\xa4\x27", 15),
         "最初から暗号化（TLS）で話すサーバー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scripted server, because it serves a single connection.
        OtherServer server(c.greeting);
        // A greeting that is not recognised ends with the time-out text instead.
        const std::string error = sendMail(messageTo(server.hostAndPort()), impatient());
        const std::string name = "送信サーバー「" + server.hostAndPort() + "」";
        for (const std::string& phrase :
             {name + "に接続しましたが、このポートはメール送信（SMTP）のサーバーではありません",
              std::string(c.what), std::string("メールは送信されていません"),
              std::string("143 と 993（IMAP）、110 と 995（POP3）はメールを受信するためのもの"),
              std::string("「127.0.0.1:587」か「smtps://127.0.0.1」")}) {
            EXPECT_TRUE(contains(error, phrase.c_str())) << error;
        }
        // The other server's first line contains "OK" in the IMAP and POP3 cases, so it must not
        // be quoted.
        EXPECT_FALSE(contains(error, "OK")) << "the other server's line is quoted: " << error;
    }
}

TEST(SendMail, reportsARefusedConnection) {
    // Removing the port from the text before the check keeps a port such as 15870 from matching
    // "587".
    const std::string port = std::to_string(closedPort());
    const std::string error = sendMail(messageTo("127.0.0.1:" + port));
    EXPECT_TRUE(contains(error, "接続を拒否されました")) << error;
    // No hint to use port 587, which is for port 25 only; the port itself may contain "587".
    EXPECT_FALSE(contains(without(error, port), "587")) << error;
}

TEST(SendMail, pointsToPort587WhenPort25OfARemoteHostIsRefused) {
    if (somethingListensOnPort25())
        GTEST_SKIP() << "something listens on 127.0.0.1:25 here";
    // 127.0.0.1 counts as a remote host here; on the local network, port 25 is not blocked.
    Transport remote;
    // With every address counted as remote, the refused default port counts as port 25 on a remote
    // host.
    remote.isLocalAddress = [](std::string_view) { return false; };
    // No port is given, so the server's default port is used, and the expected text names port 25.
    const std::string error = sendMail(messageTo("127.0.0.1"), remote);
    EXPECT_TRUE(contains(error, "ポート 25 に接続できませんでした（接続を拒否されました）"))
        << error;
    EXPECT_TRUE(contains(error, "プロバイダーの多くは 25 番ポートでの送信をふさいでいます。設定の"
                                "送信サーバーを「127.0.0.1:587」にしてください。"))
        << error;
    EXPECT_FALSE(contains(sendMail(messageTo("127.0.0.1")), "25 番ポート"));
}

TEST(SendMail, reportsAnUnknownHost) {
    // The .invalid top-level domain is reserved and never resolves.
    const std::string error = sendMail(messageTo("no-such-host.invalid"));
    EXPECT_TRUE(contains(error, "送信サーバー「no-such-host.invalid」が見つかりません")) << error;
}

TEST(SendMail, sendsNothingWhenAFieldOrTheAttachmentIsWrong) {
    // One server stays up for all the cases, and none of them may connect to it.
    MailServer server;
    QTemporaryDir folder;
    const struct {
        const char* name;
        std::function<void(Message&)> spoil;
        const char* phrase;
    } cases[] = {
        {"empty server", [](Message& m) { m.server = ""; }, "「設定」"},
        {"server with a command", [](Message& m) { m.server += "\r\nDATA"; }, "制御文字"},
        {"no recipient", [](Message& m) { m.recipient = "\t>Message-ID: 12345"; },
         "宛先のメールアドレスが入力されていません"},
        {"recipient with an open bracket",
         [](Message& m) { m.recipient = "山田 <hanako@example.jp\t>Message-ID: 12345"; },
         "「>」がありません"},
        {"no sender", [](Message& m) { m.sender = ""; }, "「設定」"},
        {"missing attachment",
         [&](Message& m) { m.attachmentPath = folder.filePath("ない.jpg").toStdString(); },
         "見つかりません"},
        {"folder as attachment",
         [&](Message& m) { m.attachmentPath = folder.path().toStdString(); }, "フォルダー"},
    };
    // Each case spoils one field of an otherwise good message and expects the phrase that names
    // the fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Message message = messageTo(server.hostAndPort());
        c.spoil(message);
        const std::string error = sendMail(message);
        EXPECT_TRUE(contains(error, c.phrase)) << error;
    }
    // Zero connections shows that every check ran before any network traffic.
    EXPECT_EQ(server.connections(), 0);
}

TEST(SendMail, canSendFromSeveralThreadsAtOnce) {
    MailServer server(tlsServer("starttls"));
    // All threads share one const Transport and one STARTTLS server.
    const Transport transport = trusting(certificates().caFile);
    std::vector<std::string> errors(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        // Each thread writes only its own slot in `errors`, and the vector is read only after
        // every join, so no lock is needed.
        threads.emplace_back([&, i] {
            Message message = messageTo(server.hostAndPort());
            message.subject = "スレッド " + std::to_string(i);
            errors[i] = sendMail(message, transport);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& error : errors)
        EXPECT_EQ(error, "");
    // Six successful sends must leave six stored messages.
    EXPECT_EQ(server.messages().size(), static_cast<qsizetype>(errors.size()));
}

} // namespace
} // namespace fumikura::smtp
