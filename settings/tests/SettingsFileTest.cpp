#include "SettingsFile.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("value.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(SettingsFileTest, valueIsEverythingBeforeTheFirstCr) {
    struct Case {
        QByteArray bytes;
        QString value;
    } const cases[] = {
        {"smtp.example.ne.jp\r\n", QStringLiteral("smtp.example.ne.jp")},
        {"first\r\nsecond\r\n", QStringLiteral("first")},
        {"\r\nsecond\r\n", QString()},
        {"a\nb\r\nc", QStringLiteral("a\nb")}, // a lone LF belongs to the value
        {"no line end", QStringLiteral("no line end")},
        {"ends with lone LF\n", QStringLiteral("ends with lone LF\n")},
        {"cr only\rrest", QStringLiteral("cr only")},
        {"\x83\x81\x81\x5B\x83\x8B\x90\xDD\x92\xE8\r\n", QStringLiteral("メール設定")},
        {"\xB6\xC5\r\n", QStringLiteral("ｶﾅ")},
        {"bad\x82\r\n", QStringLiteral("bad\uFFFD")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSettingsValue(write(c.bytes)), c.value) << c.bytes.toStdString();
}

TEST_F(SettingsFileTest, fileWithoutALineIsAFailure) {
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    const QString empty = write(QByteArray());
    const QString folder = dir_.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {missing, empty, folder}) {
        try {
            readSettingsValue(path);
            ADD_FAILURE() << "no failure for " << path.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(path)) << f.message().toStdString();
        }
    }
}

TEST_F(SettingsFileTest, hugeFileIsReadOnlyUpToItsFirstCr) {
    // Past the first CR lies a large run of bytes that are not code page 932 at all; none of it
    // reaches the value.
    QByteArray bytes = "server\r\n";
    bytes.append(QByteArray(8 * 1024 * 1024, '\xFF'));
    EXPECT_EQ(readSettingsValue(write(bytes)), QStringLiteral("server"));
}

TEST_F(SettingsFileTest, fileWithoutCrIsWholeValueEvenAcrossReadChunks) {
    QByteArray bytes;
    for (int i = 0; i < 50000; ++i)
        bytes.append("\x82\xA0"); // あ, 100000 bytes: spans chunk boundaries mid-character
    const QString value = readSettingsValue(write(bytes));
    EXPECT_EQ(value, QString(50000, QChar(0x3042)));
}

} // namespace
