/*
 * Tests for building mail messages, reading attachment files, formatting dates and making message
 * IDs. Each message test builds a message from `MessageFields` with `buildMessage`, checks the raw
 * text for line lengths, header lines and encodings, and then has `Reader` parse it back to
 * compare the decoded body, headers and attachments. The `Reader` path shares one temporary folder
 * per test, so its files stay apart only through the per-reader counter. The attachment tests
 * build real files, a named pipe and a dangling link in a fixture folder, and check what
 * `loadAttachment` returns or which error it gives.
 */
#include "MimeBuilder.h"

#include "HeaderEncoding.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura::smtp {
namespace {

using test::expectWellFormedBytes;
using test::fromUtf8;
using test::headerFields;
using test::readBytes;
using test::readMail;
using test::writeBytes;

// Baseline fields that each test copies and then changes in one or two places, so any difference
// in the output comes from that change.
MessageFields simpleFields() {
    MessageFields fields;
    fields.from = {"", "taro@example.jp"};
    fields.to = {"hanako@example.jp"};
    fields.subject = "Hello";
    // The lines of dots come back unchanged, and the missing final line break makes the body end
    // in a soft line break, as the exact text further down shows.
    fields.body = "Hello,\n.\n..\n.x";
    // The offset is in minutes east of UTC: 540 gives "+0900", so the Date header reads 09:00 on
    // the same day.
    fields.date = {1735689600, 540}; // 2025-01-01 00:00 UTC
    fields.messageId = "0123456789abcdef0123456789abcdef@example.jp";
    return fields;
}

// On failure this records a nonfatal error with the builder's text and returns an empty string, so
// the test goes on and its later checks fail against that empty message.
std::string built(const MessageFields& fields) {
    const Outcome<std::string> message = buildMessage(fields);
    if (!message) {
        ADD_FAILURE() << message.error();
        return {};
    }
    return message.value();
}

// The built message as Python's email package reads it.
class Reader {
public:
    // Each call writes to a new numbered file, such as "1.eml" and then "2.eml", so messages from
    // earlier iterations are not overwritten while a loop reuses one reader.
    QJsonObject read(const std::string& message) {
        const QString path = folder_.filePath(QStringLiteral("%1.eml").arg(++count_));
        writeBytes(path, message);
        return readMail(path, folder_.path());
    }

private:
    // The folder and every message written to it are removed when the reader is destroyed.
    QTemporaryDir folder_;
    int count_ = 0;
};

// No quoted-printable line is longer than 76 characters: not a full line ending in white space,
// before a line break or at the end, and not the last line with the soft line break that ends a
// body without a final line break.
TEST(BuildMessage, keepsEveryQuotedPrintableLineWithinTheLineLength) {
    Reader reader;
    // The lengths 70 to 80 sit on both sides of the 76-character limit, and the endings add
    // characters that quoted-printable must encode or mark. For example, a final "=" grows to
    // three characters, and white space before a line break or at the end has to be encoded.
    for (std::size_t length = 70; length <= 80; ++length) {
        for (const std::string end : {"", " ", "=", "\t", "\t\nnext", " \r\n=", "=\t"}) {
            const std::string body = std::string(length, 'z') + end;
            SCOPED_TRACE(std::to_string(length) + " characters ending in \"" + end + "\"");
            MessageFields fields = simpleFields();
            fields.body = body;
            const std::string message = built(fields);
            // The loop walks every CRLF-ended line, headers included, and measures it without its
            // CRLF. The ASSERT requires even the last line to end in CRLF.
            for (std::size_t start = 0, next; start < message.size(); start = next + 2) {
                next = message.find("\r\n", start);
                ASSERT_NE(next, std::string::npos);
                EXPECT_LE(next - start, 76u) << message.substr(start, next - start);
            }
            // Only the "\t\nnext" ending has a bare LF, and it comes back as CRLF: "...\t\nnext"
            // is expected as "...\t\r\nnext". The " \r\n=" ending already has CRLF and stays as it
            // is.
            std::string expected = body;
            if (const std::size_t lf = expected.find("\t\n"); lf != std::string::npos)
                expected.replace(lf + 1, 1, "\r\n");
            EXPECT_EQ(reader.read(message)["body"].toString(), fromUtf8(expected));
        }
    }
}

TEST(BuildMessage, writesTheFieldsInOrderWithCrLfAndQuotedPrintableAscii) {
    // An ASCII body goes as quoted-printable with its dot lines unchanged, and the last line,
    // which had no line break, ends in the soft break "=".
    EXPECT_EQ(built(simpleFields()), "Date: Wed, 1 Jan 2025 09:00:00 +0900\r\n"
                                     "From: taro@example.jp\r\n"
                                     "To: hanako@example.jp\r\n"
                                     "Subject: Hello\r\n"
                                     "Message-ID: <0123456789abcdef0123456789abcdef@example.jp>\r\n"
                                     "MIME-Version: 1.0\r\n"
                                     "Content-Type: text/plain; charset=UTF-8\r\n"
                                     "Content-Transfer-Encoding: quoted-printable\r\n"
                                     "\r\n"
                                     "Hello,\r\n"
                                     ".\r\n"
                                     "..\r\n"
                                     ".x=\r\n");
}

// Bare LF, bare CR and CRLF all come back as CRLF, and "\r\r\n" becomes two line breaks. A body
// that ends without a line break keeps its last line as it was. A body with non-ASCII text goes as
// base64. A broken UTF-8 sequence comes back as the replacement character.
TEST(BuildMessage, bodiesComeBackWithCrLfLineBreaksAndTheirLastLineAsItWas) {
    Reader reader;
    const struct {
        std::string body;
        std::string decoded;
        const char* encoding;
    } cases[] = {
        {"a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd", "quoted-printable"},
        {"a\nb\n", "a\r\nb\r\n", "quoted-printable"},
        {".\n..\n.x\n. \n", ".\r\n..\r\n.x\r\n. \r\n", "quoted-printable"},
        {"trailing space \nand = sign\t", "trailing space \r\nand = sign\t", "quoted-printable"},
        {std::string(1200, 'x') + "\n", std::string(1200, 'x') + "\r\n", "quoted-printable"},
        {"", "", "quoted-printable"},
        {"拝啓\n.\n..\n.x", "拝啓\r\n.\r\n..\r\n.x", "base64"},
        {"敬具\r\r\n", "敬具\r\n\r\n", "base64"},
        {"bad \xE3\x81 byte", "bad \xEF\xBF\xBD byte", "base64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        MessageFields fields = simpleFields();
        fields.body = c.body;
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["body"].toString(), fromUtf8(c.decoded));
        EXPECT_EQ(mail["body_type"]["charset"].toString(), "utf-8");
        EXPECT_EQ(mail["body_type"]["transfer_encoding"].toString(), c.encoding);
        // A body that the reader parses with any defect fails the test, even when the decoded text
        // matches.
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message;
    }
}

// A line starting with "From " would be taken for the start of the next message in an mbox file,
// and delivery would write it as ">From ". Each such line goes as "=46rom ", also where a long
// line is cut and the rest starts with "From ".
TEST(BuildMessage, armoursLinesStartingWithFromInQuotedPrintable) {
    // After the soft break, the rest of the line starts with "From ", which must be armoured too.
    const std::string cut = std::string(75, 'x') + "From there"; // cut after 75 characters
    const std::string bodies[] = {
        "From me\n",
        "Hi\nFrom here on\nFrom\nFrom\tx\nfrom y\n>From z\n",
        cut,
        "From " + std::string(69, 'y'), // 76 characters once armoured
        "From " + std::string(70, 'y'), // 77: cut too
        cut + "\n" + cut,
    };
    Reader reader;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        MessageFields fields = simpleFields();
        fields.body = body;
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        const std::size_t bodyStart = message.find("\r\n\r\n") + 4;
        // The walk starts after the blank line that ends the headers, so every body line is
        // checked both for a leading "From " and for the 76-character limit.
        for (std::size_t start = bodyStart, end; start < message.size(); start = end + 2) {
            end = message.find("\r\n", start);
            const std::string line = message.substr(start, end - start);
            // rfind with position 0 matches only at the start of the line, which makes this a
            // prefix test.
            EXPECT_NE(line.rfind("From ", 0), 0u) << line;
            EXPECT_LE(line.size(), 76u) << line;
        }
        // "=46" is "F" encoded in quoted-printable, so the body's first line starts "=46rom ".
        if (body.starts_with("From ")) {
            EXPECT_EQ(message.compare(bodyStart, 7, "=46rom "), 0) << message.substr(bodyStart);
        }
        std::string expected = body;
        // The search goes on from lf + 2 to step over the "\r\n" just inserted. For example,
        // "a\nb" becomes "a\r\nb", and the next search starts at index 3.
        for (std::size_t lf = expected.find('\n'); lf != std::string::npos;
             lf = expected.find('\n', lf + 2))
            expected.replace(lf, 1, "\r\n");
        EXPECT_EQ(reader.read(message)["body"].toString(), fromUtf8(expected));
    }
}

TEST(BuildMessage, nothingInAFieldAddsAHeaderLine) {
    MessageFields fields = simpleFields();
    // Each CR and each LF in a header field comes back as one space, as the expected subject and
    // name below show: "\r\n\r\n" reads as four spaces.
    fields.subject = "Hi\r\nBcc: victim@example.jp\r\n\r\nbody";
    fields.from.displayName = "Taro\r\nBcc: victim@example.jp";
    // Line breaks in the body stay in the body and do not end the header.
    fields.body = "\r\n\r\nBcc: victim@example.jp";
    const std::string message = built(fields);
    expectWellFormedBytes(message);
    const QJsonObject mail = Reader().read(message);
    // Exactly these eight headers, in this order: no "Bcc" header is added.
    EXPECT_EQ(mail["header_names"].toArray(),
              QJsonArray({"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                          "Content-Type", "Content-Transfer-Encoding"}));
    EXPECT_EQ(mail["subject"].toString(), "Hi  Bcc: victim@example.jp    body");
    EXPECT_EQ(mail["from"][0]["name"].toString(), "Taro  Bcc: victim@example.jp");
    EXPECT_EQ(mail["to"].toArray().size(), 1);
}

// A subject of plain ASCII goes as it is, whatever its spaces and a "=?" that is no encoded-word:
// filters count an encoded subject of plain ASCII as a sign of spam. Python's email reads it back
// with every space but the leading ones, which it drops from any subject.
TEST(BuildMessage, sendsPlainAsciiSubjectsAsTheyAre) {
    // Each case pairs the subject as set with the subject as the reader returns it.
    const struct {
        std::string subject;
        std::string read;
    } cases[] = {
        {"two  spaces  inside", "two  spaces  inside"},
        {"  leading and trailing  ", "leading and trailing  "},
        {"Price =? unknown ?= maybe", "Price =? unknown ?= maybe"},
        {"Minutes  of the  meeting  on 1  July, with the  figures  for the  second  quarter",
         "Minutes  of the  meeting  on 1  July, with the  figures  for the  second  quarter"},
    };
    Reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        MessageFields fields = simpleFields();
        fields.subject = c.subject;
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        // The exact subject must appear among the header fields, spaces and all.
        EXPECT_TRUE(headerFields(message).contains(fromUtf8("Subject: " + c.subject)))
            << message.substr(0, 600);
        // No UTF-8 encoded-word may appear anywhere in the message.
        EXPECT_EQ(message.find("=?UTF-8?"), std::string::npos) << message.substr(0, 600);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["subject"].toString(), fromUtf8(c.read));
        EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    }
}

// Each field here either has a line break, is missing, or is a message ID without an "@", with a
// space, or with nothing before the "@". Building must refuse every one of them instead of
// changing the field.
TEST(BuildMessage, refusesAddressesAndIdentifiersThatCouldBreakTheHeader) {
    MessageFields fields = simpleFields();
    fields.to = {"hanako@example.jp", "x@example.jp\r\nBcc: victim@example.jp"};
    EXPECT_FALSE(buildMessage(fields).ok());
    fields = simpleFields();
    fields.from.address = "taro@example.jp>\r\nBcc: victim@example.jp";
    EXPECT_FALSE(buildMessage(fields).ok());
    fields = simpleFields();
    fields.to.clear();
    EXPECT_FALSE(buildMessage(fields).ok());
    // A message ID needs text both before and after the "@", no spaces and no line breaks.
    for (const char* id : {"no-at-sign", "a@b>\r\nBcc: v@example.jp", "a b@example.jp", "@x"}) {
        fields = simpleFields();
        fields.messageId = id;
        EXPECT_FALSE(buildMessage(fields).ok()) << id;
    }
}

TEST(BuildMessage, showsAddressesAndDisplayNamesAsReadersExpect) {
    MessageFields fields = simpleFields();
    // A non-ASCII display name with full-width brackets must come back unchanged.
    fields.from.displayName = "山田 太郎（営業部）";
    // The first address has two dots in a row and a dot just before the "@", and it must still
    // come back unchanged.
    fields.to = {"taro..yamada.@docomo.ne.jp", "jiro@example.jp", "saburo@example.jp",
                 "shiro@example.jp", "goro@example.jp"};
    const std::string message = built(fields);
    expectWellFormedBytes(message);
    const QJsonObject mail = Reader().read(message);
    EXPECT_EQ(mail["from"][0]["name"].toString(), "山田 太郎（営業部）");
    EXPECT_EQ(mail["from"][0]["address"].toString(), "taro@example.jp");
    const QJsonArray to = mail["to"].toArray();
    ASSERT_EQ(to.size(), 5);
    EXPECT_EQ(to[0]["address"].toString(), "taro..yamada.@docomo.ne.jp");
    EXPECT_EQ(to[4]["address"].toString(), "goro@example.jp");
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
}

TEST(BuildMessage, attachesAFileAfterTheTextWithItsNameInBothForms) {
    std::string bytes;
    // The data is every byte value from 0 to 255, repeated 40 times: 10240 bytes of binary
    // content.
    for (int i = 0; i < 256 * 40; ++i)
        bytes += static_cast<char>(i % 256);
    const struct {
        std::string name;
        const char* dispositionStart; // how Content-Disposition's parameter begins
    } cases[] = {
        {"report.pdf", "filename=\"report.pdf\""},
        {"見積書.pdf", "filename*=UTF-8''%E8%A6%8B"},
        {"2025年度 第1四半期 営業報告書（最終版）①～③ ｶﾀｶﾅ 𠮷田さん分 😀.xlsx",
         "filename*0*=UTF-8''2025%E5%B9%B4"},
        {"a \"quoted\" name; with = signs.txt", "filename*=UTF-8''a%20%22quoted%22"},
    };
    Reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFields fields = simpleFields();
        fields.body = "本文";
        fields.attachment = Attachment{c.name, "application/pdf", bytes};
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        EXPECT_NE(message.find(c.dispositionStart), std::string::npos) << message.substr(0, 2000);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["content_type"].toString(), "multipart/mixed");
        EXPECT_EQ(mail["body"].toString(), "本文");
        const QJsonArray attachments = mail["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 1);
        EXPECT_EQ(attachments[0]["filename"].toString(), fromUtf8(c.name));
        // The reader must find the name both as the attachment's "filename" and as its "name".
        EXPECT_EQ(attachments[0]["name"].toString(), fromUtf8(c.name));
        EXPECT_EQ(attachments[0]["content_type"].toString(), "application/pdf");
        // The saved attachment must match the original bytes exactly.
        EXPECT_EQ(readBytes(attachments[0]["saved"].toString()), bytes);
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message.substr(0, 2000);
    }
}

// Building the same fields twice gives the same text. The boundary starts with "=_" and the start
// of the message ID, so a new ID changes the message.
TEST(BuildMessage, isTheSameForTheSameFieldsWithTheBoundaryFromTheMessageId) {
    MessageFields fields = simpleFields();
    fields.attachment = Attachment{"a.bin", "application/octet-stream", "data"};
    const std::string first = built(fields);
    EXPECT_EQ(built(fields), first);
    fields.messageId = "fedcba9876543210fedcba9876543210@example.jp";
    const std::string other = built(fields);
    EXPECT_NE(other, first);
    EXPECT_NE(other.find("boundary=\"=_fedcba9876543210"), std::string::npos);
}

// A content type holding a line break is sent as application/octet-stream, and no part of the
// injected header is sent.
TEST(BuildMessage, sendsAnUnknownOrMalformedContentTypeAsOctetStream) {
    MessageFields fields = simpleFields();
    fields.attachment = Attachment{"x.dat", "text/plain\r\nBcc: v@example.jp", "data"};
    const std::string message = built(fields);
    EXPECT_EQ(message.find("Bcc:"), std::string::npos);
    const QJsonObject mail = Reader().read(message);
    EXPECT_EQ(mail["attachments"][0]["content_type"].toString(), "application/octet-stream");
}

TEST(BuildMessage, keepsLongContentTypesWithinTheLineLength) {
    // Office's types are too long to follow "Content-Type: " on one line of 76 octets; a type too
    // long for any line goes as octet-stream.
    const struct {
        std::string type;
        const char* readAs;
    } cases[] = {
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"application/x-" + std::string(80, 'a'), "application/octet-stream"},
    };
    Reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        MessageFields fields = simpleFields();
        // The name is non-ASCII, so the Content-Disposition line needs encoding while the type
        // must still fit.
        fields.attachment = Attachment{"報告書.docx", c.type, "PK\x03\x04"};
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        // Every CRLF-ended line of the message, the body included, is held to maxHeaderLineLength.
        for (std::size_t start = 0, end; (end = message.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            EXPECT_LE(end - start, maxHeaderLineLength) << message.substr(start, end - start);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["attachments"][0]["content_type"].toString(), c.readAs);
        EXPECT_EQ(mail["attachments"][0]["filename"].toString(), QStringLiteral("報告書.docx"));
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message.substr(0, 2000);
    }
}

// The offset is in minutes: -210 gives "-0330" and 345 gives "+0545". The cases cover the epoch, a
// leap day and the last second of a year.
TEST(FormatDate, usesEnglishNamesAndTheGivenOffset) {
    const struct {
        MailDate date;
        const char* text;
    } cases[] = {
        {{0, 0}, "Thu, 1 Jan 1970 00:00:00 +0000"},
        {{1735689600, 540}, "Wed, 1 Jan 2025 09:00:00 +0900"},
        {{1709208000, -210}, "Thu, 29 Feb 2024 08:30:00 -0330"},
        {{1709208000, 345}, "Thu, 29 Feb 2024 17:45:00 +0545"},
        {{1735689599, 0}, "Tue, 31 Dec 2024 23:59:59 +0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(c.date), c.text);
}

TEST(NewMessageId, isRandomHexAtTheSendersDomain) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = newMessageId("Example.JP");
        // The ID is 32 hex digits, "@" and the 10-character domain: 43 characters in all.
        ASSERT_EQ(id.size(), 32u + 1 + 10) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), 32u) << id;
        // The domain is written in lower case whatever case it was given in.
        EXPECT_EQ(id.substr(32), "@example.jp");
        ids.insert(id);
    }
    // All 1000 IDs are distinct.
    EXPECT_EQ(ids.size(), 1000u);
}

// Each test gets its own temporary folder, removed after the test.
class AttachmentFile : public testing::Test {
protected:
    // Names are taken as UTF-8, so the Japanese file names make real paths.
    QString path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir folder_;
};

TEST_F(AttachmentFile, readsTheBytesTheNameAndGuessesTheType) {
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13) + std::string(5000, '\x42');
    writeBytes(path("旅行の写真.jpg"), jpeg);
    const Outcome<Attachment> loaded = loadAttachment(path("旅行の写真.jpg").toStdString());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The loaded name is the last part of the path only, without the folder.
    EXPECT_EQ(loaded->fileName, "旅行の写真.jpg");
    EXPECT_EQ(loaded->contentType, "image/jpeg");
    EXPECT_EQ(loaded->data, jpeg);

    // An empty file loads, and with no data and no file extension its type is
    // application/octet-stream.
    writeBytes(path("empty"), "");
    const Outcome<Attachment> empty = loadAttachment(path("empty").toStdString());
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(empty->data, "");
    EXPECT_EQ(empty->contentType, "application/octet-stream");
}

// "写真" has no extension, so its type must come from the data. "empty.pdf" has no data, so its type
// must come from the name. "noise" offers neither, so it falls back to application/octet-stream.
TEST(GuessContentType, looksAtTheNameAndTheFirstBytes) {
    const struct {
        const char* name;
        std::string data;
        const char* type;
    } cases[] = {
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), "image/jpeg"},
        {"写真", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), "image/jpeg"},
        {"image.png", std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16), "image/png"},
        {"見積書.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", "application/pdf"},
        {"memo.txt", "メモです。\n", "text/plain"},
        {"empty.pdf", "", "application/pdf"},
        {"noise", std::string("\x00\x01\x02\x03\xFE\xFF\x10\x80", 8), "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guessContentType(c.name, c.data), c.type) << c.name;
}

TEST_F(AttachmentFile, failsNamingTheFileWhenItCannotBeRead) {
    // A named pipe exists but is not a regular file. A link whose target is missing must be
    // reported like a missing file.
    ASSERT_EQ(::mkfifo(path("pipe").toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", path("dangling").toUtf8().constData()), 0);
    ASSERT_TRUE(QDir(folder_.path()).mkdir("フォルダー"));
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {path("ない.jpg"), "見つかりません"},     {path("dangling"), "見つかりません"},
        {path("ない/a.jpg"), "見つかりません"},   {path("フォルダー"), "フォルダー"},
        {path("pipe"), "通常のファイルではない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Outcome<Attachment> loaded = loadAttachment(c.path.toStdString());
        ASSERT_FALSE(loaded.ok());
        // The error must quote the full path in 「」 brackets, give the reason, and say that nothing
        // was sent.
        EXPECT_NE(loaded.error().find("「" + c.path.toStdString() + "」"), std::string::npos)
            << loaded.error();
        EXPECT_NE(loaded.error().find(c.why), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find("送信していません"), std::string::npos) << loaded.error();
    }
}

} // namespace
} // namespace fumikura::smtp
