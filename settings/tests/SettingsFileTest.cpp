/*
 * Tests the reading and writing of the one-line settings files. readSettingsValue and
 * readSettingsFile take what lies before the first CR of a file decoded from code page 932; the
 * first throws Failure where there is no value to read, the second returns an empty value and a
 * problem message for what is no ordinary file or has too long a line. settingsFileBytes turns a
 * value into the bytes of a file, refusing characters code page 932 lacks, and writeSettingsFile
 * and writeSettingsFiles put such bytes in place, the pair being replaced whole or not at all.
 * Every fixture works in its own empty QTemporaryDir.
 */
#include "SettingsFile.h"

#include "Failure.h"
#include "HostileFiles.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace fumikura;
using fumikura::testing::BoundSocket;
using fumikura::testing::HangGuard;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    // Each call truncates the same value.txt and writes new bytes, so cases do not see what an
    // earlier one left; the path is returned for the reader.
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
    // On a mismatch the case's bytes are printed to show which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(readSettingsValue(write(c.bytes)), c.value) << c.bytes.toStdString();
}

TEST_F(SettingsFileTest, fileWithoutALineIsAFailure) {
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    const QString empty = write(QByteArray());
    const QString folder = dir_.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A missing file, an empty file and a folder all have no line, so each must throw a Failure
    // whose message names its path.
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
    // Eight mebibytes of bytes that would decode only to U+FFFD if they were reached.
    bytes.append(QByteArray(8 * 1024 * 1024, '\xFF'));
    EXPECT_EQ(readSettingsValue(write(bytes)), QStringLiteral("server"));
}

TEST_F(SettingsFileTest, aLineIsReadUpToTheLimitAndAFileRunningPastItIsBroken) {
    QByteArray kana;
    // kSettingsLineLimit / 2 characters of two bytes each make a file of exactly
    // kSettingsLineLimit bytes with no CR, so a line exactly at the limit is accepted.
    for (int i = 0; i < kSettingsLineLimit / 2; ++i)
        kana.append("\x82\xA0"); // あ: the line ends with the file, exactly at the limit
    EXPECT_EQ(readSettingsValue(write(kana)), QString(kSettingsLineLimit / 2, QChar(0x3042)));
    // kSettingsLineLimit ASCII bytes and then CR LF are read whole: a CR right after the limit
    // still ends the line.
    const QByteArray longest(kSettingsLineLimit, 'a');
    EXPECT_EQ(readSettingsValue(write(longest + "\r\n")), QString::fromLatin1(longest));

    // One byte more without a CR, or a file of a gigabyte without one, is no settings file: it is
    // refused after the first bytes, and the refusal quotes none of them.
    const QString oneMore = write(longest + 'a');
    const QString huge = dir_.filePath(QStringLiteral("huge.txt"));
    QFile hugeFile(huge);
    // The file is extended to one gibibyte of zero bytes, none of which is a CR.
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(qint64(1) << 30));
    hugeFile.close();
    for (const QString& path : {oneMore, huge}) {
        try {
            readSettingsValue(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(QStringLiteral("壊れています")))
                << f.message().toStdString();
            // Within 80 characters beyond the path, so the message cannot quote any part of the
            // file.
            EXPECT_LT(f.message().size(), path.size() + 80) << f.message().toStdString();
        }
    }
}

TEST_F(SettingsFileTest, whatIsNoSettingsFileIsAProblemThatNamesItNotAnEmptyValue) {
    const QString path = dir_.filePath(QStringLiteral("smpt.txt"));
    const QByteArray local = QFile::encodeName(path);
    // Held outside the table so the socket stays bound after its lambda returns, until the next
    // case unlinks the path.
    std::optional<BoundSocket> socket;
    const struct {
        const char* name;
        std::function<void()> make;
        QString problem; // after "設定ファイル「<path>」"
    } cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(local.constData(), 0600), 0); },
         QStringLiteral("は名前付きパイプ（FIFO）で、通常のファイルではないため読み込みません。")},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", local.constData()), 0); },
         QStringLiteral("はデバイスで、通常のファイルではないため読み込みません。")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); },
         QStringLiteral("はフォルダーで、通常のファイルではないため読み込みません。")},
        {"a socket",
         [&] {
             socket.emplace(local.toStdString());
             ASSERT_TRUE(socket->bound());
         },
         QStringLiteral("はソケットで、通常のファイルではないため読み込みません。")},
        {"100 MB without a line end",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(100 << 20));
         },
         QStringLiteral("は壊れています（1行目が4096バイトを超えています）。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(local.constData());
        ::rmdir(local.constData());
        // A failed ASSERT inside make() returns from that lambda only, so the test goes on with
        // the checks below.
        c.make();
        const HangGuard guard;
        const QString expected = QStringLiteral("設定ファイル「%1」").arg(path) + c.problem;
        // readSettingsFile and readSettingsValue must give the same message for the same path.
        const SettingsRead read = readSettingsFile(path);
        EXPECT_EQ(read.value, QString());
        EXPECT_EQ(read.problem, expected);
        try {
            readSettingsValue(path);
            ADD_FAILURE() << "read a value";
        } catch (const Failure& f) {
            EXPECT_EQ(f.message(), expected);
        }
    }

    // A file that is missing or empty holds no value, and nothing is wrong with it.
    ::unlink(local.constData());
    // A missing file, an empty file and a file of only CR LF all give an empty problem.
    EXPECT_EQ(readSettingsFile(path).problem, QString());
    EXPECT_EQ(readSettingsFile(write(QByteArray())).problem, QString());
    EXPECT_EQ(readSettingsFile(write("\r\n")).problem, QString());
    EXPECT_EQ(readSettingsFile(write("smtp.example.jp\r\n")).value,
              QStringLiteral("smtp.example.jp"));
}

} // namespace

namespace {

TEST(SettingsFileBytes, valueThenCrLfInCodePage932) {
    EXPECT_EQ(settingsFileBytes(QStringLiteral("abc")), QByteArray("\x61\x62\x63\x0D\x0A"));
    // An empty value still writes the line end.
    EXPECT_EQ(settingsFileBytes(QString()), QByteArray("\x0D\x0A"));
    // Full-width characters take two bytes each; nothing is trimmed.
    EXPECT_EQ(settingsFileBytes(QStringLiteral(" メール ")),
              QByteArray(" \x83\x81\x81\x5B\x83\x8B \r\n"));
}

TEST(SettingsFileBytes, refusesACharacterTheFileCannotHoldAndNamesIt) {
    struct Case {
        QString value, named;
    } const cases[] = {
        {QStringLiteral("\U00020BB7@example.jp"), QStringLiteral("「\U00020BB7」（U+20BB7）")},
        {QStringLiteral("smtp\u301Cexample"), QStringLiteral("「\u301C」（U+301C）")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("「\u00e9」（U+00E9）")},
        {QStringLiteral("mail\u200B.example.jp"), QStringLiteral("「\u200B」（U+200B）")},
        // A lone surrogate is named by its own value, not as U+FFFD or U+0000.
        {QStringLiteral("a") + QChar(0xDC00),
         QStringLiteral("「") + QChar(0xDC00) + QStringLiteral("」（U+DC00）")},
    };
    for (const Case& c : cases) {
        try {
            // Each value must throw, and its message must show the character with its U+ code.
            settingsFileBytes(c.value);
            ADD_FAILURE() << "accepted " << c.value.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(c.named)) << f.message().toStdString();
        }
    }
}

class WriteSettingsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QStringList entries() const {
        // Hidden entries are listed too, so a temporary file a save leaves behind shows up.
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir_;
};

TEST_F(WriteSettingsFileTest,
       replacesTheWholeFileKeepingItsPermissionsAndLinksAndLeavesNothingElse) {
    const QString file = path(QStringLiteral("smpt.txt"));
    // The first write creates the file; its longer, two-line content checks that the next write
    // leaves none of it behind.
    writeSettingsFile(file, "a much longer old value\r\nand a second line\r\n");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                             QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, permissions));
    writeSettingsFile(file, "abc\r\n");
    EXPECT_EQ(contents(file), QByteArray("abc\r\n"));
    // The permissions set before the save are still on the replaced file.
    EXPECT_EQ(QFile::permissions(file), permissions);
    // Only the settings file is in the folder: no temporary file is left beside it.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("smpt.txt")});

    // A link stays a link: the file it points to takes the bytes.
    const QString link = path(QStringLiteral("Ma.txt"));
    ASSERT_TRUE(QFile::link(file, link));
    writeSettingsFile(link, "through the link\r\n");
    // The link is still a link after the save.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(file), QByteArray("through the link\r\n"));
}

TEST_F(WriteSettingsFileTest, aLinkToWhatIsNoFileIsReplacedItselfAndWhatItLeadsToStays) {
    // A named pipe elsewhere: a save that followed the link would write beside it and rename
    // over it.
    QTemporaryDir elsewhere;
    const QString pipe = elsewhere.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString file = path(QStringLiteral("smpt.txt"));
    ASSERT_TRUE(QFile::link(pipe, file));
    writeSettingsFile(file, "smtp.example.jp\r\n");
    // The link itself has become a regular file holding the new bytes.
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(contents(file), QByteArray("smtp.example.jp\r\n"));
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    // The pipe the link led to is still a named pipe.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // Nothing was written beside the pipe in its folder.
    EXPECT_EQ(QDir(elsewhere.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("pipe")});

    // A named pipe in the file's own place is replaced too.
    const QString address = path(QStringLiteral("Ma.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(address).constData(), 0600), 0);
    writeSettingsFile(address, "taro@example.jp\r\n");
    EXPECT_EQ(contents(address), QByteArray("taro@example.jp\r\n"));
}

TEST_F(WriteSettingsFileTest, aPairIsReplacedWholeOrNotAtAll) {
    const QString server = path(QStringLiteral("smpt.txt"));
    const QString address = path(QStringLiteral("Ma.txt"));
    // Both files are written in one call, each path with its bytes.
    writeSettingsFiles({{server, "old.example.jp\r\n"}, {address, "old@example.jp\r\n"}});
    EXPECT_EQ(contents(server), QByteArray("old.example.jp\r\n"));
    EXPECT_EQ(contents(address), QByteArray("old@example.jp\r\n"));

    // The second file cannot take its place (a folder stands there) after the first has taken
    // its own: the first gets its old file back.
    ASSERT_TRUE(QFile::remove(address));
    // A folder now stands where the address file goes.
    ASSERT_TRUE(QDir().mkpath(address));
    try {
        writeSettingsFiles({{server, "new.example.jp\r\n"}, {address, "new@example.jp\r\n"}});
        ADD_FAILURE() << "saved over a folder";
    } catch (const Failure& f) {
        // The message names the path with native separators.
        EXPECT_TRUE(f.message().contains(QDir::toNativeSeparators(address)))
            << f.message().toStdString();
        EXPECT_TRUE(f.message().contains(QStringLiteral("同じ名前のフォルダーがあります")))
            << f.message().toStdString();
        EXPECT_TRUE(f.message().endsWith(QStringLiteral("設定は何も変更されていません。")))
            << f.message().toStdString();
    }
    // The server file, replaced first, has its old bytes back.
    EXPECT_EQ(contents(server), QByteArray("old.example.jp\r\n"));
    EXPECT_TRUE(QFileInfo(address).isDir());
    QStringList left = entries();
    left.sort();
    // Only the two names are left: no temporary file of either write remains.
    EXPECT_EQ(left, (QStringList{QStringLiteral("Ma.txt"), QStringLiteral("smpt.txt")}));
}

TEST_F(WriteSettingsFileTest, failuresNameTheFileAndLeaveItAsItWas) {
    const QString readOnly = path(QStringLiteral("Ma.txt"));
    writeSettingsFile(readOnly, "old\r\n");
    // Owner and group may read the file but not write it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString folderInItsPlace = path(QStringLiteral("folder.txt"));
    QDir().mkpath(folderInItsPlace);
    // The folder of this path does not exist.
    const QString inMissingFolder = path(QStringLiteral("missing/smpt.txt"));

    struct Case {
        QString file, reason;
    } const cases[] = {
        {readOnly, QStringLiteral("読み取り専用")},
        {folderInItsPlace, QStringLiteral("フォルダーがあります")},
        {inMissingFolder, QStringLiteral("がありません")},
    };
    for (const Case& c : cases) {
        try {
            writeSettingsFile(c.file, "new\r\n");
            ADD_FAILURE() << "wrote " << c.file.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(c.file)) << f.message().toStdString();
            EXPECT_TRUE(f.message().contains(c.reason)) << f.message().toStdString();
        }
    }
    EXPECT_EQ(contents(readOnly), QByteArray("old\r\n"));
    EXPECT_TRUE(QFileInfo(folderInItsPlace).isDir());
    // The failed write did not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
    QStringList left = entries();
    left.sort();
    // The failures left no temporary files beside the two entries.
    EXPECT_EQ(left, (QStringList{QStringLiteral("Ma.txt"), QStringLiteral("folder.txt")}));
}

} // namespace
