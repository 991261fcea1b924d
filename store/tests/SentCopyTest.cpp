// What is kept of a sent message: the copy in a Maildir, byte for byte what a real SMTP server
// (aiosmtpd) received and readable by Python's mailbox module, and the recipients in the address
// file; and what happens when they cannot be kept.

#include "SentCopy.h"

#include "HostileFiles.h"
#include "RecentAddresses.h"
#include "Recipients.h"
#include "SendMail.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fumikura::smtp {
namespace {

using test::fromUtf8;
using test::MailServer;
using test::readBytes;
using test::readMail;
using test::ServerOptions;
using test::writeBytes;
using testing::BoundSocket;
using testing::HangGuard;
using testing::withoutRootPowers;

// Builds a message for the test server. The recipient text ends, after a tab, in "Message-ID:
// 12345", and the first test checks that the To header holds only the two recipients. The body
// holds a line of a single dot, which SMTP's DATA would take as the end of the message unless it
// is escaped; the copy is compared byte for byte with what the server received.
Message letter(const MailServer& server) {
    Message message;
    message.server = server.hostAndPort();
    message.recipient = "山田花子 <hanako@example.jp>, \"Yamada, Taro\" <taro@example.jp>\t>"
                        "Message-ID: 12345";
    message.sender = "次郎 <jiro@example.jp>";
    message.subject = "控えのテスト";
    message.body = "こんにちは。\n.\nFrom here on\n";
    return message;
}

// Lists files only, hidden ones included, so a name starting with a dot in tmp still counts. A
// missing folder gives an empty list, which is how the tests read "nothing was made there".
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Turns a QString path into the bytes Qt would open it by (the local file name encoding), because
// the smtp functions take std::string paths and the folders here have Japanese names.
std::string std8(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// The Maildir as Python's mailbox module reads it: each message's Message-ID, decoded Subject and
// To, and its folder (new or cur).
QJsonArray readMaildir(const QString& folder) {
    // With create=False, Python fails on a folder that is not a Maildir instead of making one.
    // decode_header and make_header turn encoded words back into text, so the Japanese Subject and
    // To can be compared as text. get_subdir() tells new from cur.
    const char* const script = R"(
import email.header, json, mailbox, sys
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
out = []
for key, message in box.items():
    decode = lambda v: str(email.header.make_header(email.header.decode_header(v)))
    out.append({"id": message["Message-ID"], "subject": decode(message["Subject"]),
                "to": decode(message["To"]), "subdir": message.get_subdir()})
print(json.dumps(out))
)";
    // Waits up to 60 seconds. A timeout or a nonzero exit throws with Python's error output, so
    // the test fails and shows why the Maildir could not be read.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), folder});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        throw std::runtime_error(python.readAllStandardError().toStdString());
    // Output that is not a JSON array gives an empty array, which the caller's size assertion then
    // rejects.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Sends twice into the same Maildir, first with an attachment and then without one. Each copy must
// match what the server got and must open in Python's mailbox.
TEST(SentCopy, isExactlyWhatTheServerReceivedAndMailReadersOpenIt) {
    MailServer server;
    QTemporaryDir data;
    const QString maildir = data.filePath(QStringLiteral("fumikura/Mail/Sent"));
    const QString attached = data.filePath(QStringLiteral("見積書.csv"));
    // The CSV has 20000 lines with CR LF ends: 15 bytes of header plus 20000 × 12 bytes and 88890
    // digits, 328905 bytes in all before encoding. That is large enough that the copy is written
    // over many reads.
    std::string csv = "品名,数量\r\n";
    for (int i = 0; i < 20000; ++i)
        csv += "りんご," + std::to_string(i) + "\r\n";
    writeBytes(attached, csv);

    Message message = letter(server);
    message.attachmentPath = std8(attached);
    Transport transport;
    transport.sentFolder = std8(maildir);
    // An accepted send with a copy that could be kept gives no error, no cancel and no warning.
    const SendResult first = sendAndKeep(message, transport);
    ASSERT_EQ(first.error, "");
    EXPECT_FALSE(first.cancelled);
    EXPECT_EQ(first.warning, "");
    // The second send goes through the same Transport, so it writes into the same folder; its copy
    // must still get a name of its own.
    message.attachmentPath.clear();
    ASSERT_EQ(sendAndKeep(message, transport).error, "");

    // Each accepted message is in new, under a name of its own, and nothing is left in tmp.
    const QStringList kept = filesIn(maildir + "/new");
    // Two files in new and none in tmp shows that each copy was renamed out of tmp. cur must exist
    // although nothing is put in it.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(filesIn(maildir + "/tmp").isEmpty());
    EXPECT_TRUE(QDir(maildir + "/cur").exists());
    const QStringList received = server.messages();
    ASSERT_EQ(received.size(), 2);
    std::vector<std::string> copies;
    for (const QString& name : kept) {
        // A Maildir name may hold no ":", which starts the info part of names in cur, and no "/",
        // which no file name can hold.
        EXPECT_FALSE(name.contains(u':') || name.contains(u'/')) << name.toStdString();
        const QString path = maildir + "/new/" + name;
        copies.push_back(readBytes(path));
        struct stat status {};
        ASSERT_EQ(::stat(std8(path).c_str(), &status), 0);
        // Only the permission bits are compared; the copy must be readable by its owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    // The copy with the attachment is the larger one, so after this sort copies[0] belongs to the
    // first send. The next lines pair it with received[0], the server's first message.
    std::sort(copies.begin(), copies.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch prints a short note instead of both
    // messages of some 330 KB.
    EXPECT_TRUE(copies[0] == readBytes(received[0])) << "the copy with the attachment differs";
    EXPECT_TRUE(copies[1] == readBytes(received[1])) << "the copy without one differs";

    // Both copies are still in new (unseen). Their To header holds the two recipients alone, with
    // the quoted comma kept inside the name.
    const QJsonArray read = readMaildir(maildir);
    ASSERT_EQ(read.size(), 2);
    for (const QJsonValue& entry : read) {
        EXPECT_EQ(entry["subject"].toString(), QStringLiteral("控えのテスト"));
        EXPECT_EQ(entry["to"].toString(), QStringLiteral("山田花子 <hanako@example.jp>, \"Yamada, "
                                                         "Taro\" <taro@example.jp>"));
        EXPECT_EQ(entry["subdir"].toString(), QStringLiteral("new"));
    }
    // The reader of the server's side sees the same names.
    const QJsonArray to = readMail(received[0])["to"].toArray();
    ASSERT_EQ(to.size(), 2);
    EXPECT_EQ(to[0]["name"].toString(), QStringLiteral("山田花子"));
    EXPECT_EQ(to[1]["name"].toString(), QStringLiteral("Yamada, Taro"));
}

// The server refuses the only named address it knows. The send fails, so no copy may stay in new
// or tmp, and no recipient is remembered; readRecentAddresses() on the file never written gives
// none.
TEST(SentCopy, aMessageTheServerDidNotTakeLeavesNoCopy) {
    ServerOptions refusing;
    refusing.faults = {"--refuse", "hanako@example.jp"};
    MailServer server(refusing);
    QTemporaryDir data;
    Transport transport;
    transport.sentFolder = std8(data.filePath(QStringLiteral("Sent")));
    transport.addressFile = std8(data.filePath(QStringLiteral("addresses.txt")));
    const SendResult result = sendAndKeep(letter(server), transport);
    EXPECT_NE(result.error, "");
    EXPECT_EQ(result.warning, "");
    EXPECT_TRUE(filesIn(data.filePath(QStringLiteral("Sent/new"))).isEmpty());
    EXPECT_TRUE(filesIn(data.filePath(QStringLiteral("Sent/tmp"))).isEmpty());
    EXPECT_TRUE(readRecentAddresses(transport.addressFile).empty());
}

// Restores the limit on the size of the files this process writes when it goes.
struct FileSizeLimit {
    // Only the soft limit changes. The hard limit stays, so the destructor's setrlimit can raise
    // it back.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. Ignoring it turns an oversized write into a failed
        // write with EFBIG, which the copy must report.
        previous = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

// Each case sends a message that the server accepts while the copy fails. The result must carry no
// error, only a warning that names the folder and the reason.
TEST(SentCopy, aCopyThatCannotBeKeptIsReportedButTheMailHasGone) {
    QTemporaryDir data;
    const QString blocker = data.filePath(QStringLiteral("Mail"));
    writeBytes(blocker, "a file where the folder should be");
    const struct {
        const char* name;
        QString folder;
        rlim_t fileSizeLimit; // 0 for none
        QString says;
    } cases[] = {
        // The folder cannot be made.
        {"a file in the way", blocker + "/Sent", 0,
         QStringLiteral("フォルダー「%1」を作れませんでした").arg(blocker)},
        // The disk fills up while the message goes (the kernel refuses writes past the limit).
        {"the disk fills up", data.filePath(QStringLiteral("Sent")), 1000,
         QStringLiteral("フォルダー「%1」に控えを書き込めませんでした（ファイルの大きさが上限を超え"
                        "ています）")
             .arg(data.filePath(QStringLiteral("Sent")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer server;
        Message message = letter(server);
        // 5000 bytes of body exceed the 1000-byte limit, so writing the copy fails partway through
        // while the message still goes.
        message.body = std::string(5000, 'x');
        Transport transport;
        transport.sentFolder = std8(c.folder);
        SendResult result;
        {
            // The limit exists only during the send. Leaving the block restores it before the
            // assertions read any files.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit.emplace(c.fileSizeLimit);
            result = sendAndKeep(message, transport);
        }
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(server.messages().size(), 1);
        const QString warning = fromUtf8(result.warning);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("メールは送信しましたが"))) << result.warning;
        EXPECT_TRUE(warning.contains(c.says)) << result.warning;
        // data.path() is the start of both cases' folders, so this checks that the warning names a
        // place.
        EXPECT_TRUE(warning.contains(data.path())) << result.warning; // where
        // A folder, not the file in tmp, which is gone by now.
        EXPECT_FALSE(warning.contains(c.folder + "/tmp/")) << result.warning;
        // The unfinished file is removed on failure, and nothing reaches new.
        EXPECT_TRUE(filesIn(c.folder + "/tmp").isEmpty());
        EXPECT_TRUE(filesIn(c.folder + "/new").isEmpty());
        // sendMail() keeps its contract: the mail went.
        EXPECT_EQ(sendMail(message, transport), "");
    }
}

// Three ways a send can end without acceptance. The 4 MB attachment keeps the message going long
// enough for a progress report to arrive in the middle of it.
TEST(SentCopy, everyEndOfASendThatWasNotAcceptedLeavesNothingInTmp) {
    QTemporaryDir data;
    const QString attached = data.filePath(QStringLiteral("data.bin"));
    writeBytes(attached, std::string(4 * 1024 * 1024, 'x'));
    const QString maildir = data.filePath(QStringLiteral("Sent"));
    const struct {
        const char* name;
        QStringList faults;
        bool cancel; // pressed in the middle of the message
        bool raise;  // the progress report throws in the middle of the message
        const char* result;
    } cases[] = {
        {"refused by the server", {"--refuse", "hanako@example.jp"}, false, false, "hanako"},
        {"cancelled", {}, true, false, "送信を取り消しました"},
        {"an exception", {}, false, true, "内部エラー: the window is gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions options;
        options.faults = c.faults;
        MailServer server(options);
        Message message = letter(server);
        message.recipient = "hanako@example.jp";
        message.attachmentPath = std8(attached);
        std::atomic<bool> cancel{false};
        int copiesMeanwhile = -1;
        Transport transport;
        transport.sentFolder = std8(maildir);
        transport.cancel = &cancel;
        // Acts once only: at the first Sending report with bytes sent. It counts the files in tmp
        // (the copy being written should be the one there), then presses cancel or throws as the
        // case asks.
        transport.progress = [&](const Progress& progress) {
            if (progress.stage != Progress::Stage::Sending || progress.sent == 0 ||
                copiesMeanwhile >= 0)
                return;
            copiesMeanwhile = int(filesIn(maildir + "/tmp").size());
            cancel = c.cancel;
            if (c.raise)
                throw std::runtime_error("the window is gone");
        };
        // Each case's error must contain its text: the refused address, the cancel notice, or the
        // exception's message behind "内部エラー".
        const SendResult result = sendAndKeep(message, transport);
        EXPECT_NE(result.error.find(c.result), std::string::npos) << result.error;
        // Refused before the message went, or else the copy was being written meanwhile.
        EXPECT_EQ(copiesMeanwhile, c.faults.isEmpty() ? 1 : -1);
        // Whatever ended the send, the partly written copy is gone from tmp and nothing was kept
        // in new.
        EXPECT_TRUE(filesIn(maildir + "/tmp").isEmpty());
        EXPECT_TRUE(filesIn(maildir + "/new").isEmpty());
    }
}

// Puts files in tmp named as SentCopy names them, with other names and with other ages. Exactly
// three must go: the one of an ended process on this host and the two older than
// kSentLeftoverSeconds.
TEST(SentCopy, leftoversOfSendsCutShortAreRemovedAndNothingElse) {
    QTemporaryDir data;
    const QString maildir = data.filePath(QStringLiteral("Sent"));
    for (const char* sub : {"/tmp", "/new", "/cur"})
        ASSERT_TRUE(QDir().mkpath(maildir + sub));
    // One byte short of the buffer, so a truncated host name still ends in the zero the buffer
    // starts with.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // A process that has ended, as a program killed in the middle of a send has.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // A delivery name in SentCopy's pattern. Only the pid and the host vary, since those are what
    // the cleanup judges a file by.
    const auto name = [&](pid_t pid, const QString& hostName) {
        return QStringLiteral("1700000000.M123456P%1R0123456789abcdef.%2").arg(pid).arg(hostName);
    };
    const QString here = QString::fromUtf8(host);
    const QString tmp = maildir + "/tmp/";
    const QString orphan = name(gone, here);
    const QString running = name(::getpid(), here);   // an instance writing right now
    // A file from another host: whether its writer still runs cannot be checked, so it stays while
    // it is young.
    const QString otherHost = name(gone, here + "x"); // its writer cannot be asked
    const QString staleOtherHost = name(gone, here + "y");
    const QString strange = QStringLiteral("not-a-delivery");
    const QString staleStrange = QStringLiteral("old-not-a-delivery");
    for (const QString& file : {orphan, running, otherHost, staleOtherHost, strange, staleStrange})
        writeBytes(tmp + file, "partial copy");
    writeBytes(maildir + "/new/" + orphan, "a kept copy");
    writeBytes(maildir + "/cur/" + staleStrange, "a read copy");
    // Older than the 36 hours a delivery may take.
    for (const QString& file : {staleOtherHost, staleStrange}) {
        // Sets both access and modification times 60 seconds beyond kSentLeftoverSeconds in the
        // past, so these files count as old whatever their names.
        const timespec times[2] = {{std::time(nullptr) - kSentLeftoverSeconds - 60, 0},
                                   {std::time(nullptr) - kSentLeftoverSeconds - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, std8(tmp + file).c_str(), times, 0), 0);
    }
    // Not regular files, under a leftover's name: they stay, and so does what a link points to.
    const QString target = data.filePath(QStringLiteral("target"));
    writeBytes(target, "elsewhere");
    // Only the M part differs from orphan, so the link and the folder have leftover names of their
    // own and would be removed if they were regular files.
    const QString link = name(gone, here).replace(QStringLiteral("M123456"), QStringLiteral("M1"));
    const QString folder =
        name(gone, here).replace(QStringLiteral("M123456"), QStringLiteral("M2"));
    ASSERT_TRUE(QFile::link(target, tmp + link));
    ASSERT_TRUE(QDir().mkdir(tmp + folder));

    // orphan, staleOtherHost and staleStrange: 3 files.
    EXPECT_EQ(removeSentLeftovers(std8(maildir)), 3u);
    QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected{running, otherHost, strange, link, folder};
    expected.sort();
    EXPECT_EQ(left, expected);
    // Passing over the link left the file it points to untouched.
    EXPECT_EQ(readBytes(target), "elsewhere");
    // new and cur keep the files that share names with removed leftovers.
    EXPECT_EQ(filesIn(maildir + "/new"), QStringList{orphan});
    EXPECT_EQ(filesIn(maildir + "/cur"), QStringList{staleStrange});
    // A missing Maildir removes nothing and reports no failure.
    EXPECT_EQ(removeSentLeftovers(std8(data.filePath(QStringLiteral("none")))), 0u);
}

// Two accepted sends. The second's entries come first, and an address sent to again keeps only its
// latest name.
TEST(RecentAddresses, anAcceptedSendPutsItsRecipientsFirst) {
    QTemporaryDir data;
    const std::string file = std8(data.filePath(QStringLiteral("fumikura/addresses.txt")));
    MailServer server;
    Transport transport;
    transport.addressFile = file;
    Message message = letter(server);
    // HANAKO in capitals is the same address as the later hanako, so its entry with the name 花子
    // goes.
    message.recipient = "old@example.jp, 花子 <HANAKO@example.jp>";
    ASSERT_EQ(sendAndKeep(message, transport).error, "");
    message.recipient = "山田花子 <hanako@example.jp>, \"Yamada, Taro\" <taro@example.jp>";
    const SendResult result = sendAndKeep(message, transport);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.warning, "");
    // Most recent first, each address once, with the name it was last sent with.
    EXPECT_EQ(readRecentAddresses(file),
              (std::vector<std::string>{"山田花子 <hanako@example.jp>",
                                        "\"Yamada, Taro\" <taro@example.jp>", "old@example.jp"}));
    // The file holds one entry a line, each ended by LF, the last one too.
    EXPECT_EQ(readBytes(QFile::decodeName(file.c_str())),
              "山田花子 <hanako@example.jp>\n\"Yamada, Taro\" <taro@example.jp>\nold@example.jp\n");
}

// An entry goes back into the recipient box when chosen: it must give the same name and address.
TEST(RecentAddresses, entriesParseBackToTheirNameAndAddress) {
    // Each name is one the recipient parser could misread unless it is quoted. The empty name
    // gives the bare address. The text shaped like an encoded word must come back as the same
    // text, not decoded.
    for (const char* name :
         {"", "山田花子", "Yamada, Taro", "A \"quoted\" \\ name", "<x@y.jp>", "semi;colon",
          "=?UTF-8?B?5bGx?=", "  spaced  out  ", "山田　花子", "山田、花子"}) {
        SCOPED_TRACE(name);
        const std::string entry = recipientEntry(name, "hanako@example.jp");
        const Outcome<RecipientList> parsed = parseRecipients(entry);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->addresses, std::vector<std::string>{"hanako@example.jp"});
        std::string expected = name;
        // Inner runs of spaces stay inside the quotes; only the spaces at the ends go.
        if (expected == "  spaced  out  ")
            expected = "spaced  out"; // the spaces at the ends go
        EXPECT_EQ(parsed->displayNames, std::vector<std::string>{expected});
        EXPECT_EQ(entryAddress(entry), "hanako@example.jp");
    }
    // Control characters never reach the file.
    EXPECT_EQ(recipientEntry("Evil\r\nBcc: x", "a@example.jp"), "\"Evil  Bcc: x\" <a@example.jp>");
}

TEST(RecentAddresses, theFileIsBoundedAndABrokenOneGivesWhatItCan) {
    QTemporaryDir data;
    const std::string file = std8(data.filePath(QStringLiteral("addresses.txt")));
    // The literal is split so that the hex escape \xFE stops before "broken", whose b would
    // otherwise be read as a further hex digit.
    std::string bytes = "good@example.jp\r\n\xFF\xFE"
                        "broken\nctrl\x01@example.jp\n" +
                        std::string(2000, 'a') + "@example.jp\n\n";
    for (int i = 0; i < 1000; ++i)
        bytes += "user" + std::to_string(i) + "@example.jp\n";
    writeBytes(QFile::decodeName(file.c_str()), bytes);
    const std::vector<std::string> read = readRecentAddresses(file);
    ASSERT_EQ(read.size(), maxRecentAddresses);
    // The CR of the CR LF end is not part of the entry.
    EXPECT_EQ(read[0], "good@example.jp");
    EXPECT_EQ(read[1], "user0@example.jp");

    ASSERT_EQ(rememberRecentAddresses(file, {"new@example.jp"}), "");
    const std::vector<std::string> after = readRecentAddresses(file);
    ASSERT_EQ(after.size(), maxRecentAddresses);
    // The new entry comes first and the list stays at 500, so user498 falls off the end.
    EXPECT_EQ(after[0], "new@example.jp");
    EXPECT_EQ(after[1], "good@example.jp");
}

TEST(RecentAddresses, theLargestListTheProgramWritesIsReadBack) {
    QTemporaryDir data;
    const std::string file = std8(data.filePath(QStringLiteral("addresses.txt")));
    std::vector<std::string> longest;
    for (std::size_t i = 0; i < maxRecentAddresses; ++i) {
        const std::string address = "user" + std::to_string(i) + "@example.jp";
        // Each entry is exactly 1000 bytes: (1000 − L − 3) of "n", then 2 for " <", then L for the
        // address, then 1 for ">". With their line ends the 500 take 500500 bytes, below
        // maxRecentAddressBytes (524288).
        longest.push_back(std::string(1000 - address.size() - 3, 'n') + " <" + address + ">");
    }
    ASSERT_EQ(rememberRecentAddresses(file, longest), "");
    const RecentAddressList read = loadRecentAddresses(file);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.entries, longest);
}

TEST(RecentAddresses, whatIsNoListGivesNoEntriesAndSaysWhyAtOnce) {
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("addresses.txt"));
    const QByteArray local = QFile::encodeName(path);
    std::optional<BoundSocket> socket;
    int writer = -1;
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(local.constData(), 0600), 0); },
         "は名前付きパイプ（FIFO）で、通常のファイルではないため読み込みません。"},
        {"a named pipe with a silent writer",
         [&] {
             ASSERT_EQ(::mkfifo(local.constData(), 0600), 0);
             // Opening the pipe for reading and writing leaves a writer that never writes. A plain
             // read would then wait for data instead of seeing the end, so the loader must judge
             // the file by its type.
             writer = ::open(local.constData(), O_RDWR | O_CLOEXEC);
         },
         "は名前付きパイプ（FIFO）で"},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", local.constData()), 0); },
         "はデバイスで"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "はフォルダーで"},
        {"a socket",
         [&] {
             socket.emplace(local.toStdString());
             ASSERT_TRUE(socket->bound());
         },
         "はソケットで"},
        {"a file over the largest list",
         [&] {
             QFile file(path);
             // 524289 bytes is reported as 513 KB, rounded up, so one byte over never reads as the
             // 512 KB limit itself.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                         file.resize(qint64(maxRecentAddressBytes) + 1));
         },
         "は大きすぎるため読み込みません（513 KBあります。読み込むのは512 KBまでです）。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(local.constData());
        ::rmdir(local.constData());
        c.make();
        const HangGuard guard;
        const RecentAddressList read = loadRecentAddresses(local.toStdString());
        EXPECT_TRUE(read.entries.empty());
        // rfind(..., 0) == 0 checks that the text starts with the file's name.
        EXPECT_EQ(read.problem.rfind("送信した宛先の一覧「" + local.toStdString() + "」", 0), 0u)
            << read.problem;
        EXPECT_NE(read.problem.find(c.says), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find("宛先の候補は出せません。このファイルを別の場所に移すか削除"
                                    "すると、次に送った宛先から覚え直します。"),
                  std::string::npos)
            << read.problem;
        EXPECT_TRUE(readRecentAddresses(local.toStdString()).empty());
    }
    if (writer >= 0)
        ::close(writer);
    ::unlink(local.constData());
    // Once the pipe is unlinked the file is missing, and a missing file is no problem.
    EXPECT_EQ(loadRecentAddresses(local.toStdString()).problem, ""); // missing is no problem
}

TEST(RecentAddresses, theSendReplacesWhatHoldsNoEntriesButNeverWhatItCouldNotRead) {
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("addresses.txt"));
    const std::string file = std8(path);
    const QByteArray local = QFile::encodeName(path);
    // lstat judges the path itself, so a link reads as a link. A missing path gives 0.
    const auto type = [](const QByteArray& at) {
        struct stat status {};
        return ::lstat(at.constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
    };

    // A named pipe, and a link to a device: the new list takes their place, and what the link
    // points to (kept elsewhere, where a write beside it would show) stays as it was.
    QTemporaryDir elsewhere;
    const std::string device =
        testing::privateZeroDevice(std8(elsewhere.filePath(QStringLiteral("zero"))));
    ASSERT_FALSE(device.empty());
    for (const std::function<void()>& make : std::initializer_list<std::function<void()>>{
             [&] { ASSERT_EQ(::mkfifo(local.constData(), 0600), 0); },
             [&] { ASSERT_EQ(::symlink(device.c_str(), local.constData()), 0); }}) {
        ::unlink(local.constData());
        make();
        const HangGuard guard;
        ASSERT_EQ(rememberRecentAddresses(file, {"new@example.jp"}), "");
        // The pipe or the link was replaced by a regular file holding only the new entry.
        EXPECT_EQ(type(local), mode_t(S_IFREG));
        EXPECT_EQ(readBytes(path), "new@example.jp\n");
    }
    EXPECT_EQ(type(QByteArray::fromStdString(device)), mode_t(S_IFCHR));
    // The device keeps its type, and nothing new appears beside it. A write beside the link's
    // target would have added a file there, next to the one device file.
    EXPECT_EQ(filesIn(elsewhere.path()).size(), device == "/dev/zero" ? 0 : 1);

    // A link to a list kept elsewhere stays, and the list it points to takes the entry.
    const QString kept = elsewhere.filePath(QStringLiteral("kept.txt"));
    writeBytes(kept, "old@example.jp\n");
    ::unlink(local.constData());
    // A link to a regular list must stay a link. The list it points to gets the new entry on top
    // of the old one.
    ASSERT_TRUE(QFile::link(kept, path));
    ASSERT_EQ(rememberRecentAddresses(file, {"new@example.jp"}), "");
    EXPECT_EQ(type(local), mode_t(S_IFLNK));
    EXPECT_EQ(readBytes(kept), "new@example.jp\nold@example.jp\n");

    // Too large, or refused by the system: left byte for byte, and the text says why.
    ::unlink(local.constData());
    // 100 bytes over the largest file read. It must be left exactly as it was, with a text that
    // says why.
    const std::string large(maxRecentAddressBytes + 100, 'x');
    writeBytes(path, large);
    const std::string tooLarge = rememberRecentAddresses(file, {"new@example.jp"});
    EXPECT_EQ(tooLarge.rfind("送信した宛先を覚えておけませんでした。一覧「" + file +
                                 "」は大きすぎるため読み込みません",
                             0),
              0u)
        << tooLarge;
    EXPECT_NE(tooLarge.find("書き換えずに残してあります。"), std::string::npos) << tooLarge;
    EXPECT_TRUE(readBytes(path) == large);

    // Mode 0 makes the file unreadable. withoutRootPowers is used because root could read it
    // whatever its mode.
    writeBytes(path, "secret@example.jp\n");
    ASSERT_EQ(::chmod(local.constData(), 0), 0);
    std::string refused;
    withoutRootPowers([&] { refused = rememberRecentAddresses(file, {"new@example.jp"}); });
    ::chmod(local.constData(), 0600);
    EXPECT_NE(refused.find("を読み込めませんでした（読み込む権限がありません）。"),
              std::string::npos)
        << refused;
    EXPECT_EQ(readBytes(path), "secret@example.jp\n");
    // A refused read writes nothing: no temporary file is left beside the list.
    EXPECT_EQ(filesIn(data.path()), QStringList{QStringLiteral("addresses.txt")});
}

} // namespace
} // namespace fumikura::smtp
