// The ASCII and mail-syntax helpers hold under any locale, and base64's line form is base64()
// cut into lines.

#include "MailSyntax.h"

#include "Base64.h"
#include "MimeBuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fumikura::smtp {
namespace {

// A single-byte locale in which std::isalnum counts 0xE9 ("é") and 0xC9 ("É") as letters, made
// with localedef for the test: the program's own locales (C.UTF-8, ja_JP.UTF-8) classify no byte
// above 0x7F, so only such a locale shows a test that follows the C locale.
class Latin1Locale : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const QString name = QStringLiteral("de_DE.ISO-8859-1");
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {"-i", "de_DE", "-f", "ISO-8859-1", folder_.filePath(name)});
        if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit ||
            localedef.exitCode() != 0)
            GTEST_SKIP() << "localedef could not make a Latin-1 locale";

        if (const char* path = std::getenv("LOCPATH"))
            oldLocPath_ = path;
        oldLocale_ = std::setlocale(LC_CTYPE, nullptr);
        ::setenv("LOCPATH", folder_.path().toLocal8Bit().constData(), 1);
        if (std::setlocale(LC_CTYPE, name.toLatin1().constData()) == nullptr || !std::isalnum(0xE9))
            GTEST_SKIP() << "the Latin-1 locale is not in force";
    }

    void TearDown() override {
        if (!oldLocale_.empty())
            std::setlocale(LC_CTYPE, oldLocale_.c_str());
        if (oldLocPath_)
            ::setenv("LOCPATH", oldLocPath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }

private:
    QTemporaryDir folder_;
    std::string oldLocale_;
    std::optional<std::string> oldLocPath_;
};

TEST_F(Latin1Locale, atextHostNamesAndLowerCaseStayAscii) {
    const std::string_view marks = "!#$%&'*+-/=?^_`{|}~";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool expected = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                              (byte >= 'a' && byte <= 'z') ||
                              (byte != 0 && marks.find(c) != std::string_view::npos);
        EXPECT_EQ(isAtext(c), expected) << "byte " << byte;
    }
    EXPECT_FALSE(isDnsName("caf\xE9.example.jp"));
    EXPECT_EQ(asciiLowered("SMTP.\xC9XAMPLE.JP"), "smtp.\xC9xample.jp");

    // Through the message builder: a Message-ID with such a byte would go into the header raw.
    MessageFields fields;
    fields.from = {"", "taro@example.jp"};
    fields.to = {"hanako@example.jp"};
    fields.messageId = "caf\xE9@example.jp";
    EXPECT_FALSE(buildMessage(fields).ok());
    fields.messageId = "cafe@example.jp";
    EXPECT_TRUE(buildMessage(fields).ok());
}

TEST(Base64, linesAreTheRunCutEvery76CharactersAcrossLineAndChunkEnds) {
    // 57 bytes fill a line; the encoder works in chunks of 128 lines.
    constexpr std::size_t line = 57;
    constexpr std::size_t chunk = 128 * line;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, line - 1, line, line + 1, 2 * line,
          chunk - 1, chunk, chunk + 1, 2 * chunk + 2}) {
        SCOPED_TRACE(size);
        std::string data(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>((i * 131 + 7) % 256);
        const std::string run = base64(data);
        std::string expected;
        for (std::size_t at = 0; at < run.size(); at += base64LineLength)
            expected += (at == 0 ? "" : "\r\n") + run.substr(at, base64LineLength);

        std::string lines = "head"; // appended to, never replaced
        appendBase64Lines(lines, data);
        EXPECT_EQ(lines, "head" + expected);
        EXPECT_EQ(base64LinesLength(size), expected.size());
    }
}

} // namespace
} // namespace fumikura::smtp
