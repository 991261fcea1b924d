/*
 * Tests how outgoing mail is built. buildMessage turns MessageFields into a BuiltMessage, which is
 * read back in pieces. Each result is checked line by line as raw bytes, then handed to Python's
 * email package through Reader, and once to GMime, to see what a receiving client would decode.
 * Attachments come either as bytes in memory or as files opened by loadAttachment, and several
 * tests require both paths to give the same message. formatDate, newMessageId, guessContentType
 * and the TextCharset detector are covered too; the detector is checked against glibc's iconv over
 * every one- and two-byte sequence from 0x80 up.
 */
#include "MimeBuilder.h"

#include "HeaderEncoding.h"
#include "TestSupport.h"
#include "TextCharset.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <iconv.h>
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

// Baseline fields that each test copies, changing one or two members. The body holds a "." line, a
// ".." line and a last line with no line break, so the exact-bytes test shows how dot lines and a
// missing final break are written. The message ID has the form newMessageId produces: 32 hex
// digits, '@' and a domain.
MessageFields simpleFields() {
    MessageFields fields;
    fields.from = {"", "taro@example.jp"};
    fields.to = {"hanako@example.jp"};
    fields.subject = "Hello";
    fields.body = "Hello,\n.\n..\n.x";
    // The pair is seconds since the epoch and an offset in minutes; 540 becomes the "+0900" in the
    // expected Date header, which shows 00:00 UTC as 09:00.
    fields.date = {1735689600, 540}; // 2025-01-01 00:00 UTC
    fields.messageId = "0123456789abcdef0123456789abcdef@example.jp";
    return fields;
}

// Every byte of `message`, read in pieces of at most `piece` bytes.
std::string drained(MessageSource& message, std::size_t piece = 1 << 16) {
    // The buffer is sized once to `piece`, and only the count that read returns is appended, so a
    // short read is never padded. A read error records a test failure and returns the bytes
    // gathered so far, so the caller's own comparison then fails too instead of the test stopping.
    std::string bytes;
    std::string buffer(piece, '\0');
    while (true) {
        const Outcome<std::size_t> read = message.read(buffer.data(), buffer.size());
        if (!read) {
            ADD_FAILURE() << read.error();
            return bytes;
        }
        // A read of zero bytes marks the end of the message; only then is the result complete.
        if (read.value() == 0)
            return bytes;
        bytes.append(buffer, 0, read.value());
    }
}

// Builds and drains in one step. On a build error it records the failure and returns an empty
// string, so the caller's expectations fail with the error already shown.
std::string built(const MessageFields& fields) {
    Outcome<BuiltMessage> message = buildMessage(fields);
    if (!message) {
        ADD_FAILURE() << message.error();
        return {};
    }
    return drained(message.value());
}

// The bytes an attachment sends.
std::string contentOf(const Attachment& attachment) {
    // An attachment with no file carries its bytes in `data`. A file-backed one is read whole from
    // offset 0; read returns a problem text only on failure.
    if (!attachment.file)
        return attachment.data;
    std::string bytes(attachment.file->size(), '\0');
    if (const auto problem = attachment.file->read(0, bytes.data(), bytes.size()))
        ADD_FAILURE() << *problem;
    return bytes;
}

// The text of the message's attachment as GMime decodes it with its charset.
std::string gmimeAttachmentText(const std::string& message) {
    // Parses the message with GMime and takes part 1 of a multipart root, which is the attachment
    // because the text body is part 0. It returns "(no text part)" when the root is not multipart
    // or part 1 is not a text part, and "(none)" when GMime yields no text.
    g_mime_init();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    std::string text = "(no text part)";
    GMimeObject* root = parsed ? g_mime_message_get_mime_part(parsed) : nullptr;
    if (root != nullptr && GMIME_IS_MULTIPART(root)) {
        GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(root), 1);
        if (GMIME_IS_TEXT_PART(part)) {
            char* decoded = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            text = decoded ? decoded : "(none)";
            g_free(decoded);
        }
    }
    // The parsed message, parser and stream are released in the reverse order of their creation;
    // the parser may have failed, so only a non-null message is released.
    if (parsed)
        g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
    return text;
}

// The built message as Python's email package reads it.
class Reader {
public:
    // Each read writes the message to a new numbered file (1.eml, 2.eml, ...) in the Reader's
    // folder, so earlier files are never overwritten. readMail gets that folder along with the
    // file and returns the parsed mail as JSON.
    QJsonObject read(const std::string& message) {
        const QString path = folder_.filePath(QStringLiteral("%1.eml").arg(++count_));
        writeBytes(path, message);
        return readMail(path, folder_.path());
    }

private:
    // Lives as long as the Reader, so every file written for it stays on disk until the Reader is
    // destroyed.
    QTemporaryDir folder_;
    int count_ = 0;
};

// No quoted-printable line is longer than 76 characters: not a full line ending in white space,
// before a line break or at the end, and not the last line with the soft line break that ends a
// body without a final line break.
TEST(BuildMessage, keepsEveryQuotedPrintableLineWithinTheLineLength) {
    // Lengths 70 to 80 straddle the 76-character limit. Each ending puts white space, '=', a line
    // break or a following line right where a soft break would fall.
    Reader reader;
    for (std::size_t length = 70; length <= 80; ++length) {
        for (const std::string end : {"", " ", "=", "\t", "\t\nnext", " \r\n=", "=\t"}) {
            const std::string body = std::string(length, 'z') + end;
            SCOPED_TRACE(std::to_string(length) + " characters ending in \"" + end + "\"");
            MessageFields fields = simpleFields();
            fields.body = body;
            const std::string message = built(fields);
            // Walks every CRLF-ended line of the whole message, headers included. The ASSERT
            // requires the message to end in CRLF; after the last line, `start` equals the size
            // and the loop stops.
            for (std::size_t start = 0, next; start < message.size(); start = next + 2) {
                next = message.find("\r\n", start);
                ASSERT_NE(next, std::string::npos);
                EXPECT_LE(next - start, 76u) << message.substr(start, next - start);
            }
            // Only the "\t\nnext" ending holds a lone LF, which reads back as CRLF. replace at lf
            // + 1 swaps that '\n' for "\r\n", so "zz\t\nnext" is expected as "zz\t\r\nnext".
            std::string expected = body;
            if (const std::size_t lf = expected.find("\t\n"); lf != std::string::npos)
                expected.replace(lf + 1, 1, "\r\n");
            EXPECT_EQ(reader.read(message)["body"].toString(), fromUtf8(expected));
        }
    }
}

TEST(BuildMessage, writesTheFieldsInOrderWithCrLfAndQuotedPrintableAscii) {
    // Exact bytes: the fields come in a fixed order, every line ends in CRLF, and dot lines go
    // unchanged. A body without a final line break ends in a soft break (".x="), which decodes
    // back to ".x" with no break.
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

// Lone LF and lone CR both come back as CRLF, so "\r\r\n" gives two line breaks. ASCII bodies go
// quoted-printable and bodies with other bytes go base64. The last case shows an incomplete UTF-8
// sequence arrives as the bytes in `decoded` rather than as the raw byte.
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
        // An empty defects list means Python found nothing malformed in the message.
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message;
    }
}

// A line starting with "From " would be taken for the start of the next message in an mbox file,
// and delivery would write it as ">From ". Each such line goes as "=46rom ", also where a long
// line is cut and the rest starts with "From ".
TEST(BuildMessage, armoursLinesStartingWithFromInQuotedPrintable) {
    // Quoted-printable cuts after 75 characters and adds "=", so the second line starts with "From
    // there". The 69-'y' case is 74 characters and becomes exactly 76 once "F" turns into "=46";
    // the 70-'y' case becomes 77 and has to be cut as well.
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
        // The body starts after the first blank line, the CRLF CRLF that ends the header.
        const std::size_t bodyStart = message.find("\r\n\r\n") + 4;
        for (std::size_t start = bodyStart, end; start < message.size(); start = end + 2) {
            end = message.find("\r\n", start);
            const std::string line = message.substr(start, end - start);
            // rfind with position 0 only matches at the very start, so this checks that no body
            // line begins with "From ".
            EXPECT_NE(line.rfind("From ", 0), 0u) << line;
            EXPECT_LE(line.size(), 76u) << line;
        }
        // Only a body whose first line is "From " must start with the armoured form.
        if (body.starts_with("From ")) {
            EXPECT_EQ(message.compare(bodyStart, 7, "=46rom "), 0) << message.substr(bodyStart);
        }
        std::string expected = body;
        // After "\n" becomes "\r\n", the next search starts at lf + 2, past the inserted pair;
        // "a\nb\n" becomes "a\r\nb\r\n".
        for (std::size_t lf = expected.find('\n'); lf != std::string::npos;
             lf = expected.find('\n', lf + 2))
            expected.replace(lf, 1, "\r\n");
        EXPECT_EQ(reader.read(message)["body"].toString(), fromUtf8(expected));
    }
}

TEST(BuildMessage, nothingInAFieldAddsAHeaderLine) {
    MessageFields fields = simpleFields();
    // Subject, display name and body all carry CR LF sequences followed by a header-like line.
    fields.subject = "Hi\r\nBcc: victim@example.jp\r\n\r\nbody";
    fields.from.displayName = "Taro\r\nBcc: victim@example.jp";
    fields.body = "\r\n\r\nBcc: victim@example.jp";
    const std::string message = built(fields);
    expectWellFormedBytes(message);
    const QJsonObject mail = Reader().read(message);
    // Exactly the eight usual header names come back, so no text in a field became a header of its
    // own.
    EXPECT_EQ(mail["header_names"].toArray(),
              QJsonArray({"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                          "Content-Type", "Content-Transfer-Encoding"}));
    // Each CR and each LF turns into one space: "Hi\r\nBcc" reads "Hi  Bcc", and the "\r\n\r\n"
    // before "body" gives four spaces.
    EXPECT_EQ(mail["subject"].toString(), "Hi  Bcc: victim@example.jp    body");
    EXPECT_EQ(mail["from"][0]["name"].toString(), "Taro  Bcc: victim@example.jp");
    EXPECT_EQ(mail["to"].toArray().size(), 1);
}

// A subject of plain ASCII goes as it is, whatever its spaces and a "=?" that is no encoded-word:
// filters count an encoded subject of plain ASCII as a sign of spam. Python's email reads it back
// with every space but the leading ones, which it drops from any subject.
TEST(BuildMessage, sendsPlainAsciiSubjectsAsTheyAre) {
    // `read` is what Python returns; it differs from `subject` only where leading spaces are
    // dropped. The last subject is longer than one 76-character line.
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
        // The unchanged subject must appear as a header field, and no encoded-word may appear
        // anywhere in the message.
        EXPECT_TRUE(headerFields(message).contains(fromUtf8("Subject: " + c.subject)))
            << message.substr(0, 600);
        EXPECT_EQ(message.find("=?UTF-8?"), std::string::npos) << message.substr(0, 600);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["subject"].toString(), fromUtf8(c.read));
        EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    }
}

// Addresses and message IDs are refused rather than cleaned: the whole build fails. This covers a
// recipient with CR LF, a From address with '>' and CR LF, an empty To list, and IDs without '@',
// with CR LF, with a space or with an empty part before '@'.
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
    for (const char* id : {"no-at-sign", "a@b>\r\nBcc: v@example.jp", "a b@example.jp", "@x"}) {
        fields = simpleFields();
        fields.messageId = id;
        EXPECT_FALSE(buildMessage(fields).ok()) << id;
    }
}

// A non-ASCII display name with a space and full-width parentheses must come back whole. A
// recipient with consecutive dots and a dot before '@' keeps that exact form, and all five
// recipients are read back in order.
TEST(BuildMessage, showsAddressesAndDisplayNamesAsReadersExpect) {
    MessageFields fields = simpleFields();
    fields.from.displayName = "山田 太郎（営業部）";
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
    // 10240 bytes holding every byte value 40 times, so an encoding that changes any byte value
    // shows up in the saved copy.
    std::string bytes;
    for (int i = 0; i < 256 * 40; ++i)
        bytes += static_cast<char>(i % 256);
    // A plain ASCII name goes as a quoted filename. Non-ASCII names take the extended form with
    // percent-encoded UTF-8, and a long name is split into numbered continuations (filename*0*).
    // An ASCII name with quotes, ';' and '=' also takes the extended form.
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
        // Both the filename and the name Python reports must equal the full original name.
        EXPECT_EQ(attachments[0]["filename"].toString(), fromUtf8(c.name));
        EXPECT_EQ(attachments[0]["name"].toString(), fromUtf8(c.name));
        EXPECT_EQ(attachments[0]["content_type"].toString(), "application/pdf");
        EXPECT_EQ(readBytes(attachments[0]["saved"].toString()), bytes);
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message.substr(0, 2000);
    }
}

// Building twice gives identical bytes, so nothing random or time-dependent enters the message.
// Another message ID changes the message, and its boundary begins with "=_" followed by that ID's
// first 16 hex digits.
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

TEST(BuildMessage, sendsAnUnknownOrMalformedContentTypeAsOctetStream) {
    MessageFields fields = simpleFields();
    // A content type carrying CR LF is not used: the attachment goes as application/octet-stream,
    // and the injected text appears nowhere in the message.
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
        fields.attachment = Attachment{"報告書.docx", c.type, "PK\x03\x04"};
        const std::string message = built(fields);
        expectWellFormedBytes(message);
        // Every CRLF-ended line of the whole message, body included, is held to
        // maxHeaderLineLength. The third type is 94 characters, too long for any line, so it is
        // read back as octet-stream.
        for (std::size_t start = 0, end; (end = message.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            EXPECT_LE(end - start, maxHeaderLineLength) << message.substr(start, end - start);
        const QJsonObject mail = reader.read(message);
        EXPECT_EQ(mail["attachments"][0]["content_type"].toString(), c.readAs);
        EXPECT_EQ(mail["attachments"][0]["filename"].toString(), QStringLiteral("報告書.docx"));
        EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << message.substr(0, 2000);
    }
}

// The offset is in minutes and may be negative or not a whole hour. 1709208000 is 12:00 UTC, so
// -210 gives 08:30 -0330 and 345 gives 17:45 +0545.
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

// Each of 1000 IDs is 32 lowercase hex digits, '@' and the domain in lower case ("Example.JP"
// becomes the 10 characters "example.jp"). A set of size 1000 shows that no ID repeated in this
// run.
TEST(NewMessageId, isRandomHexAtTheSendersDomain) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = newMessageId("Example.JP");
        ASSERT_EQ(id.size(), 32u + 1 + 10) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), 32u) << id;
        EXPECT_EQ(id.substr(32), "@example.jp");
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
}

class AttachmentFile : public testing::Test {
protected:
    // Joins a UTF-8 name to the fixture's temporary folder, which is removed after each test, so
    // every test starts with an empty folder.
    QString path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir folder_;
};

TEST_F(AttachmentFile, readsTheBytesTheNameAndGuessesTheType) {
    // A JPEG signature followed by filler. The type comes out as image/jpeg, and the name must
    // keep its non-ASCII characters.
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13) + std::string(5000, '\x42');
    writeBytes(path("旅行の写真.jpg"), jpeg);
    const Outcome<Attachment> loaded = loadAttachment(path("旅行の写真.jpg").toStdString());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->fileName, "旅行の写真.jpg");
    EXPECT_EQ(loaded->contentType, "image/jpeg");
    EXPECT_EQ(contentOf(loaded.value()), jpeg);

    // An empty file with no extension loads as an empty attachment of type
    // application/octet-stream.
    writeBytes(path("empty"), "");
    const Outcome<Attachment> empty = loadAttachment(path("empty").toStdString());
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(contentOf(empty.value()), "");
    EXPECT_EQ(empty->contentType, "application/octet-stream");
}

// `size` bytes that repeat nowhere near: a piece of the file sent twice or out of order shows.
std::string noise(std::size_t size, std::uint32_t seed = 1) {
    // Each step multiplies and adds with 32-bit wraparound and keeps the state's top 8 bits. The
    // same seed always gives the same bytes.
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// The connection reads the message in the pieces libcurl asks for, and a second connection reads
// it again from the start: whatever the pieces, the bytes are the same, as many as size() said
// before the first was read, and the same as for the file's bytes held in memory. The file is read
// attachmentPiece at a time, so sizes at and around that show how the pieces' lines join.
TEST_F(AttachmentFile, aMessageReadsTheSameInAnyPiecesAndAgainFromTheStart) {
    Reader reader;
    // Sizes 0 and 1 cover an empty and a tiny file. attachmentPiece - 1, attachmentPiece and 2 *
    // attachmentPiece + 1 land just before, on and just after the boundaries between file reads.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, attachmentPiece - 1,
                                   attachmentPiece, 2 * attachmentPiece + 1}) {
        SCOPED_TRACE(size);
        const std::string bytes = noise(size);
        writeBytes(path("data.bin"), bytes);
        const Outcome<Attachment> loaded = loadAttachment(path("data.bin").toStdString());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        MessageFields fields = simpleFields();
        fields.attachment = loaded.value();
        Outcome<BuiltMessage> fromFile = buildMessage(fields);
        ASSERT_TRUE(fromFile.ok()) << fromFile.error();
        BuiltMessage& message = fromFile.value();
        // The size is taken before the first read; the drained bytes must match it exactly.
        const std::uint64_t announced = message.size();

        const std::string whole = drained(message);
        EXPECT_EQ(whole.size(), announced);
        expectWellFormedBytes(whole);
        const QJsonObject mail = reader.read(whole);
        EXPECT_TRUE(readBytes(mail["attachments"][0]["saved"].toString()) == bytes)
            << "the attachment came back changed";
        EXPECT_TRUE(mail["defects"].toArray().isEmpty());

        // Switching the same attachment to in-memory bytes must give the same message as the file
        // path.
        fields.attachment->file = nullptr;
        fields.attachment->data = bytes;
        EXPECT_TRUE(built(fields) == whole) << "the bytes in memory give another message";
        // rewind lets the same BuiltMessage be read again, here in pieces of 1 and 77 bytes, which
        // cut lines at many different points.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{77}}) {
            message.rewind();
            EXPECT_TRUE(drained(message, piece) == whole) << "in pieces of " << piece;
        }
        // A connection that ended in the middle, and the next one from the start.
        message.rewind();
        // Reads half the message and then rewinds, as a failed connection would, before a full
        // read that must still give every byte.
        std::string half(whole.size() / 2, '\0');
        ASSERT_EQ(message.read(half.data(), half.size()).value(), half.size());
        message.rewind();
        EXPECT_TRUE(drained(message) == whole) << "after a rewind";
    }
}

// The file goes as it was when the send started. One changed since then (another size, another
// modification time) fails the message before its last byte, with a text that names the file;
// one moved or deleted meanwhile is still the file that was picked, and goes whole: it stays open.
TEST_F(AttachmentFile, aFileChangedSinceItWasOpenedFailsTheMessageBeforeItsEnd) {
    // Three pieces and 5 bytes, so the file spans several reads and a change shows up before the
    // last one. resize returns a change that sets the file to a given size.
    const std::string original = noise(3 * attachmentPiece + 5);
    const auto resize = [](std::size_t size) {
        return [size](const QString& file) { ASSERT_TRUE(QFile::resize(file, qint64(size))); };
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool fails;
    } cases[] = {
        {"shortened", resize(original.size() / 2), true},
        {"emptied", resize(0), true},
        {"grown", resize(original.size() + 1), true},
        {"rewritten in place a second later",
         [](const QString& file) {
             // The write keeps the size, so only the modification time shows the change. futimens
             // leaves the access time alone (UTIME_OMIT) and sets the modification time one second
             // later, so the change shows even if the write left the time as it was.
             const int fd = ::open(file.toUtf8().constData(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::pwrite(fd, "changed", 7, 1000), 7);
             struct stat status {};
             ::fstat(fd, &status);
             const timespec times[2] = {{0, UTIME_OMIT},
                                        {status.st_mtim.tv_sec + 1, status.st_mtim.tv_nsec}};
             EXPECT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         },
         true},
        {"deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, false},
        {"replaced",
         [](const QString& file) {
             // rename puts a new file at the same path. The attachment opened earlier is still the
             // old file, so the message must equal the one built from the original bytes.
             writeBytes(file + ".new", "another file");
             ASSERT_EQ(::rename((file + ".new").toUtf8().constData(), file.toUtf8().constData()),
                       0);
         },
         false},
    };
    MessageFields inMemory = simpleFields();
    inMemory.attachment = Attachment{"写真.bin", "application/octet-stream", original};
    // The expected message comes from the original bytes held in memory; both unchanged cases must
    // match it exactly.
    const std::string expected = built(inMemory);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("写真.bin");
        writeBytes(file, original);
        const Outcome<Attachment> loaded = loadAttachment(file.toStdString());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // The change happens after loadAttachment opened the file and before buildMessage and any
        // read.
        c.change(file);
        MessageFields fields = simpleFields();
        fields.attachment = loaded.value();
        Outcome<BuiltMessage> message = buildMessage(fields);
        ASSERT_TRUE(message.ok()) << message.error();

        // Drains by hand so the error text is kept rather than reported as a failure, since the
        // failing cases expect one.
        std::string bytes;
        std::string buffer(1 << 16, '\0');
        std::string error;
        while (true) {
            const Outcome<std::size_t> read = message.value().read(buffer.data(), buffer.size());
            if (!read) {
                error = read.error();
                break;
            }
            if (read.value() == 0)
                break;
            bytes.append(buffer, 0, read.value());
        }
        if (c.fails) {
            // Fewer bytes than the announced size shows that the message failed before it was
            // complete.
            EXPECT_LT(bytes.size(), message.value().size());
            // The error must contain the full path between corner brackets inside the fixed change
            // message, plus the fixed phrase checked next.
            EXPECT_NE(
                error.find("添付ファイル「" + file.toStdString() + "」が、送信を始めた後に変更"),
                std::string::npos)
                << error;
            EXPECT_NE(error.find("メールは送信していません"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(bytes == expected) << "the message differs from the one of the file";
        }
        // Removes the file so that the next case writes and opens a fresh one at the same path.
        QFile::remove(file);
    }
}

// JPEG bytes are recognised even without an extension. An empty .pdf gets its type from the name
// alone, and unrecognised bytes with no extension fall back to application/octet-stream.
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

// Text files as users have them: UTF-8, Shift_JIS from Windows (strict, and with code page 932's
// extensions), and files whose charset cannot be told.
const std::string utf8Memo = "メモです。①～\n";
const std::string shiftJisMemo = // "見積書です。ｶﾀｶﾅ 表示\r\n" ("表" ends in 0x5C, a backslash)
    "\x8C\xA9\x90\xCF\x8F\x91\x82\xC5\x82\xB7\x81"
    "B\xB6\xC0\xB6\xC5 \x95\\\x8E\xA6\r\n";
const std::string windows932Memo = "\x87@\xEE\xE0\xED\x95 \x87V \x87\x8A\r\n"; // "①髙﨑 Ⅲ ㈱\r\n"
const std::string shiftJisCsv = // "品名,数量\r\nりんご,3\r\n"
    "\x95i\x96\xBC,\x90\x94\x97\xCA\r\n\x82\xE8\x82\xF1\x82\xB2,3\r\n";

// Each case is checked three ways: whole, split in two at every cut from 0 to the full length, and
// fed one byte at a time. All must agree, so the detector has to carry a character split between
// feeds. Empty input counts as Utf8.
TEST(TextCharset, tellsTheCharsetFromAllTheBytesFedInAnyPieces) {
    const struct {
        std::string bytes;
        TextCharset charset;
    } cases[] = {
        {"", TextCharset::Utf8},
        {"plain ASCII\r\n\tand a form feed\f", TextCharset::Utf8},
        {utf8Memo, TextCharset::Utf8},
        {"\xEF\xBB\xBF" + utf8Memo, TextCharset::Utf8}, // with a byte order mark
        {shiftJisMemo, TextCharset::ShiftJis},
        {shiftJisCsv, TextCharset::ShiftJis},
        {"\xC0\xAF", TextCharset::ShiftJis}, // an over-long "/" in UTF-8, "ﾀｯ" in Shift_JIS
        {windows932Memo, TextCharset::Windows932},
        {shiftJisMemo + "\xF0\x40", TextCharset::Windows932},     // the user-defined area
        {shiftJisMemo + "\x8C", TextCharset::Unknown},            // cut after a first byte
        {"\xE3\x83\xA1\xE3", TextCharset::Unknown},               // "メ" and a cut character
        {"\xED\xA0\x80", TextCharset::Unknown},                   // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", TextCharset::Unknown},               // above U+10FFFF
        {std::string("\xFF\xFEM\0e\0", 6), TextCharset::Unknown}, // UTF-16
        {"\x1B$B$3$s$K$A$O\x1B(B", TextCharset::Unknown},         // ISO-2022-JP
        {"caf\xE9\n", TextCharset::Unknown},                      // ISO-8859-1
        {"a\x80", TextCharset::Unknown},                          // no character in code page 932
        {"a\xA0", TextCharset::Unknown},
        {"a\xFD", TextCharset::Unknown},
        {"\x87\x5E", TextCharset::Unknown}, // a gap in the NEC special characters
        {"\x81\xAD", TextCharset::Unknown}, // a gap in JIS X 0208's symbols
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(detectTextCharset(c.bytes), c.charset);
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            TextCharsetDetector detector;
            detector.feed(std::string_view(c.bytes).substr(0, cut));
            detector.feed(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(detector.charset(), c.charset) << "cut after " << cut << " bytes";
        }
        TextCharsetDetector byteByByte;
        for (const char byte : c.bytes)
            byteByByte.feed(std::string_view(&byte, 1));
        EXPECT_EQ(byteByByte.charset(), c.charset);
    }
}

// Shift_JIS and code page 932 are what glibc's converters (under GMime, mutt, Claws and Sylpheed)
// decode, cell by cell; Python's shift_jis and cp932 codecs decode the same cells.
TEST(TextCharset, agreesWithGlibcOnEverySequenceOfTwoBytes) {
    // True only when iconv converts all input with no error. The 16-byte output buffer is more
    // than two input bytes can produce.
    const auto decodes = [](const char* charset, const std::string& bytes) {
        const iconv_t converter = iconv_open("UTF-8", charset);
        EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << charset;
        std::string in = bytes;
        char out[16];
        char* inPointer = in.data();
        std::size_t inLeft = in.size();
        char* outPointer = out;
        std::size_t outLeft = sizeof out;
        const bool ok = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) !=
                            static_cast<std::size_t>(-1) &&
                        inLeft == 0;
        iconv_close(converter);
        return ok;
    };
    int extensions = 0;
    for (int first = 0x80; first <= 0xFF; ++first) {
        // second == -1 tests the first byte alone; otherwise each second byte from 0x40 up is
        // paired with it.
        for (int second = -1; second <= 0xFF; ++second) {
            if (second >= 0 && (second < 0x40 || second == 0x7F))
                continue; // a control character: no text (see above)
            std::string bytes(1, static_cast<char>(first));
            if (second >= 0)
                bytes += static_cast<char>(second);
            // The expected charset is chosen in a fixed order: valid UTF-8 first, then what
            // SHIFT_JIS decodes, then what only CP932 decodes, and Unknown otherwise.
            const TextCharset expected =
                g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)
                    ? TextCharset::Utf8
                : decodes("SHIFT_JIS", bytes) ? TextCharset::ShiftJis
                : decodes("CP932", bytes)     ? TextCharset::Windows932
                                              : TextCharset::Unknown;
            ASSERT_EQ(detectTextCharset(bytes), expected) << testing::PrintToString(bytes);
            extensions += expected == TextCharset::Windows932;
        }
    }
    // More than 2000 sequences must be decoded by CP932 only, so a CP932 converter that decodes
    // none of its extensions cannot let the test pass by accident.
    EXPECT_GT(extensions, 2000);
}

// A text file goes with the charset its bytes are in, which Python's email and GMime decode to
// the characters the sender saw; a file whose charset cannot be told goes as
// application/octet-stream. The bytes go as they are.
TEST_F(AttachmentFile, labelsTextWithItsCharsetForReadersToDecode) {
    // Python names the charsets utf-8, shift_jis and ms932. An empty charset marks a file that
    // goes as octet-stream with no charset.
    const struct {
        const char* name;
        std::string bytes;
        const char* type;
        const char* charset; // as Python gives it
        std::string text;    // as readers decode it
    } cases[] = {
        {"memo.txt", utf8Memo, "text/plain", "utf-8", utf8Memo},
        {"ascii.txt", "Hello\r\n", "text/plain", "utf-8", "Hello\r\n"},
        {"見積.txt", shiftJisMemo, "text/plain", "shift_jis", "見積書です。ｶﾀｶﾅ 表示\r\n"},
        {"丸数字.txt", windows932Memo, "text/plain", "ms932", "①髙﨑 Ⅲ ㈱\r\n"},
        {"在庫.csv", shiftJisCsv, "text/csv", "shift_jis", "品名,数量\r\nりんご,3\r\n"},
        {"utf16.txt", std::string("\xFF\xFEM\0e\0", 6), "application/octet-stream", "", ""},
        {"latin1.txt", "caf\xE9\n", "application/octet-stream", "", ""},
    };
    Reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.bytes);
        const Outcome<Attachment> loaded = loadAttachment(path(c.name).toStdString());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded->contentType, c.type);
        MessageFields fields = simpleFields();
        fields.attachment = loaded.value();
        const std::string message = built(fields);
        expectWellFormedBytes(message);

        const QJsonObject attachment = reader.read(message)["attachments"][0].toObject();
        EXPECT_EQ(attachment["content_type"].toString(), c.type);
        EXPECT_EQ(readBytes(attachment["saved"].toString()), c.bytes);
        // For octet-stream cases no charset parameter may appear, and there is no text to compare.
        if (*c.charset == '\0') {
            EXPECT_TRUE(attachment["charset"].isNull()) << message.substr(0, 1500);
            continue;
        }
        EXPECT_EQ(attachment["charset"].toString(), c.charset);
        EXPECT_EQ(attachment["text"].toString(), fromUtf8(c.text));
        // GMime, decoding with the labelled charset, must give the same text as Python.
        EXPECT_EQ(gmimeAttachmentText(message), c.text);
    }
}

TEST_F(AttachmentFile, failsNamingTheFileWhenItCannotBeRead) {
    // Sets up a named pipe, a symlink to a missing target, a symlink to a device and a directory.
    // Together with a missing file and a missing parent folder, these are the cases loadAttachment
    // must refuse.
    ASSERT_EQ(::mkfifo(path("pipe").toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", path("dangling").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zero").toUtf8().constData()), 0);
    ASSERT_TRUE(QDir(folder_.path()).mkdir("フォルダー"));
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {path("ない.jpg"), "見つかりません"},
        {path("dangling"), "見つかりません"},
        {path("ない/a.jpg"), "見つかりません"},
        {path("フォルダー"), "フォルダー"},
        {path("pipe"), "は名前付きパイプ（FIFO）で、通常のファイルではないため添付できません"},
        {path("zero"), "はデバイスで、通常のファイルではないため添付できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Outcome<Attachment> loaded = loadAttachment(c.path.toStdString());
        ASSERT_FALSE(loaded.ok());
        // Each error must name the path between corner brackets, contain the case's reason text
        // and contain the fixed not-sent phrase.
        EXPECT_NE(loaded.error().find("「" + c.path.toStdString() + "」"), std::string::npos)
            << loaded.error();
        EXPECT_NE(loaded.error().find(c.why), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find("送信していません"), std::string::npos) << loaded.error();
    }
}

} // namespace
} // namespace fumikura::smtp
