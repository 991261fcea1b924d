// The draft file on disk: what a write leaves there, how a broken file is set aside, and how the
// writer's thread supersedes, removes and reports; and what stands in the draft's place when it is
// not a file the program wrote (named pipes, devices, huge files, folders that cannot be read,
// leftovers of writes cut short).

#include "DraftFile.h"

#include "DraftWriter.h"
#include "HostileFiles.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fumikura;
using fumikura::testing::BoundSocket;
using fumikura::testing::HangGuard;
using fumikura::testing::withoutRootPowers;

namespace {

class DraftFileTest : public ::testing::Test {
protected:
    QString folder() const { return root_.filePath(QStringLiteral("fumikura/Drafts")); }
    QByteArray bytesOf(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void put(const QByteArray& bytes) const {
        QDir().mkpath(folder());
        QFile file(DraftFile(folder()).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList entries() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Everything in the folder, whatever it is.
    QStringList allEntries() const {
        return QDir(folder()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray local(const QString& path) { return QFile::encodeName(path); }

    QTemporaryDir root_;
    const Draft letter_{QStringLiteral("山田花子 <hanako@example.jp>"), QStringLiteral("お礼"),
                        QStringLiteral("拝啓\n\"引用\"\\と\t\r\u3000\U0001F600"),
                        QStringLiteral("/tmp/写真.jpg")};
};

TEST_F(DraftFileTest, aWrittenDraftReadsBackAsItWasAndLeavesOnlyItsFile) {
    const DraftFile file(folder());
    ASSERT_EQ(file.write(letter_), QString()); // makes the folders
    ASSERT_EQ(file.write(letter_), QString()); // replaces the file
    EXPECT_EQ(entries(), QStringList{QStringLiteral("draft.json")});
    EXPECT_EQ(QFileInfo(file.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    const DraftFile::Loaded loaded = file.load();
    ASSERT_TRUE(loaded.draft.has_value());
    EXPECT_EQ(*loaded.draft, letter_);
    EXPECT_EQ(loaded.keptAside, QString());

    ASSERT_EQ(file.remove(), QString());
    EXPECT_FALSE(file.load().draft.has_value());
    EXPECT_EQ(file.remove(), QString()); // nothing there is fine
}

TEST_F(DraftFileTest, aBrokenFileIsKeptAsideByteForByteAndGivesNoDraft) {
    const std::pair<const char*, QByteArray> broken[] = {
        {"cut off", DraftFile::encode(letter_).chopped(20)},
        {"not JSON", QByteArray("\x00\xff binary", 9)},
        {"empty", QByteArray()},
        {"another program's JSON", QByteArray(R"({"body": "x"})")},
        {"a later format", DraftFile::encode(letter_).replace("\"version\": 1", "\"version\": 9")},
        {"a field of the wrong type", QByteArray(R"({"format": "fumikura-draft", "version": 1,
                                                     "body": 42})")},
    };
    for (const auto& [what, bytes] : broken) {
        SCOPED_TRACE(what);
        put(bytes);
        const DraftFile::Loaded loaded = DraftFile(folder()).load();
        EXPECT_FALSE(loaded.draft.has_value());
        EXPECT_EQ(loaded.error, QString());
        ASSERT_TRUE(loaded.keptAside.startsWith(DraftFile(folder()).path() + ".broken-"));
        EXPECT_EQ(bytesOf(loaded.keptAside), bytes);
        EXPECT_FALSE(QFileInfo::exists(DraftFile(folder()).path()));
    }
    // Every broken file is still there, each under a name of its own.
    EXPECT_EQ(entries().size(), std::size(broken));
}

TEST_F(DraftFileTest, theWriterKeepsTheLatestRemovesWhatWasSentOrEmptiedAndReportsOnce) {
    // A folder that cannot be made (a file stands in its way) fails every write.
    QFile blocker(folder());
    QDir().mkpath(QFileInfo(folder()).path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    std::mutex mutex;
    QStringList reports;
    Draft changed = letter_;
    changed.body += QStringLiteral("追伸");
    {
        DraftWriter writer(DraftFile(folder()), [&](const QString& error) {
            const std::lock_guard lock(mutex);
            reports.append(error);
        });
        for (int i = 0; i < 5; ++i) {
            Draft draft = letter_;
            draft.body += QString::number(i);
            writer.submit(draft);
            writer.wait();
        }
        EXPECT_EQ(reports.size(), 1) << reports.join(u'|').toStdString();
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_TRUE(reports.first().startsWith(QStringLiteral("下書きのフォルダーを作れません")))
            << reports.first().toStdString();

        // Once the way is free a write succeeds; a new failure is reported again.
        QFile::remove(folder());
        writer.submit(letter_);
        writer.wait();
        EXPECT_EQ(DraftFile(folder()).load().draft, letter_);
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Draft later = letter_;
        later.subject = QStringLiteral("later");
        writer.submit(later);
        writer.wait();
        EXPECT_EQ(reports.size(), 2);
        QFile::remove(folder());

        // The last of several snapshots is what the file holds.
        for (const QString& subject : {QStringLiteral("一"), QStringLiteral("二")}) {
            Draft draft = letter_;
            draft.subject = subject;
            writer.submit(draft);
        }
        writer.wait();
        ASSERT_TRUE(DraftFile(folder()).load().draft.has_value());
        EXPECT_EQ(DraftFile(folder()).load().draft->subject, QStringLiteral("二"));

        // The letter sent leaves no draft, nor does it come back with the same texts; a change
        // after the send is a draft again.
        writer.markSent(letter_);
        writer.wait();
        EXPECT_FALSE(QFileInfo::exists(DraftFile(folder()).path()));
        writer.submit(letter_);
        writer.wait();
        EXPECT_FALSE(QFileInfo::exists(DraftFile(folder()).path()));
        writer.submit(changed);
        writer.wait();
        EXPECT_EQ(DraftFile(folder()).load().draft, changed);

        // An emptied window leaves no draft.
        writer.submit(Draft());
        writer.wait();
        EXPECT_FALSE(QFileInfo::exists(DraftFile(folder()).path()));

        // What is handed in just before the writer goes is still written.
        writer.submit(changed);
    }
    EXPECT_EQ(DraftFile(folder()).load().draft, changed);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(DraftFileTest, whatIsNoRegularFileOrIsTooLargeIsSetAsideUnreadAndNamed) {
    const QString path = DraftFile(folder()).path();
    const auto sparse = [&](qint64 size) {
        const int fd = ::open(local(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    };
    const struct {
        const char* name;
        std::function<void()> make;
        mode_t type; // what is set aside: the thing itself, a link as a link
        QString says;
    } cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(local(path).constData(), 0600), 0); }, S_IFIFO,
         QStringLiteral("は名前付きパイプ（FIFO）で、通常のファイルではないため読み込みません。")},
        {"a link to /dev/zero",
         [&] { ASSERT_EQ(::symlink("/dev/zero", local(path).constData()), 0); }, S_IFLNK,
         QStringLiteral("はデバイスで、通常のファイルではないため読み込みません。")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, S_IFDIR,
         QStringLiteral("はフォルダーで、通常のファイルではないため読み込みません。")},
        {"a socket", [] {}, S_IFSOCK, QStringLiteral("はソケットで")},
        {"200 MB", [&] { sparse(200LL << 20); }, S_IFREG,
         QStringLiteral("は大きすぎるため読み込みません（200 MBあります。読み込むのは2.0 MB"
                        "までです）。")},
        {"a byte over the largest draft", [&] { sparse(DraftFile::kLargestDraft + 1); }, S_IFREG,
         QStringLiteral("は大きすぎるため読み込みません")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        std::optional<BoundSocket> socket;
        if (c.type == S_IFSOCK) {
            socket.emplace(local(path).toStdString());
            ASSERT_TRUE(socket->bound());
        }
        c.make();

        DraftFile::Loaded loaded;
        {
            const HangGuard guard;
            loaded = DraftFile(folder()).load();
        }
        EXPECT_FALSE(loaded.draft.has_value());
        EXPECT_FALSE(loaded.folderUnreadable);
        EXPECT_TRUE(loaded.error.startsWith(QStringLiteral("下書きのファイル「%1」").arg(path)))
            << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.contains(c.says)) << loaded.error.toStdString();
        // Moved aside as it was: a link stays a link to what it pointed at.
        ASSERT_TRUE(loaded.keptAside.startsWith(path + ".broken-"))
            << loaded.keptAside.toStdString();
        struct stat aside {};
        ASSERT_EQ(::lstat(local(loaded.keptAside).constData(), &aside), 0);
        EXPECT_EQ(aside.st_mode & S_IFMT, c.type);
        if (c.type == S_IFLNK) {
            EXPECT_EQ(QFileInfo(loaded.keptAside).symLinkTarget(), QStringLiteral("/dev/zero"));
        }
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());

        // The next letter is kept as usual.
        ASSERT_EQ(DraftFile(folder()).write(letter_), QString());
        EXPECT_EQ(DraftFile(folder()).load().draft, letter_);
    }
}

TEST_F(DraftFileTest, aDraftTooLargeToComeBackIsNotWrittenAndTheLargestThatIsComesBack) {
    const DraftFile file(folder());
    ASSERT_EQ(file.write(letter_), QString());
    const auto words = [](qsizetype size) {
        return QStringLiteral("abcd ").repeated(size / 5 + 1).left(size);
    };
    Draft huge = letter_;
    huge.body = words(DraftFile::kLargestDraft);
    const QString error = file.write(huge);
    EXPECT_TRUE(error.startsWith(QStringLiteral("下書きが大きすぎるため保存できませんでした（")))
        << error.toStdString();
    // Just over the limit never reads as the limit itself.
    EXPECT_FALSE(error.contains(QStringLiteral("（2.0 MBあります"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("保存できるのは2.0 MBまでです）")))
        << error.toStdString();
    EXPECT_EQ(file.load().draft, letter_);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("draft.json")});

    Draft largest = letter_;
    largest.body = words(DraftFile::kLargestDraft - 1000);
    ASSERT_EQ(file.write(largest), QString());
    EXPECT_EQ(file.load().draft, largest);
}

TEST_F(DraftFileTest, aBodyTheBoxCannotLayOutInTimeIsNeitherWrittenNorRead) {
    const DraftFile file(folder());
    const QString longest(DraftFile::kLongestUnbrokenRun, u'a');
    // Runs up to the longest, and Japanese of any length, which breaks between its characters.
    for (const QString& body : {QStringLiteral("前文 ") + longest + QStringLiteral(" 後文"),
                                QStringLiteral("拝啓、お元気ですか。").repeated(2000)}) {
        Draft draft = letter_;
        draft.body = body;
        ASSERT_EQ(file.write(draft), QString());
        EXPECT_EQ(file.load().draft, draft);
    }

    Draft unbroken = letter_;
    unbroken.body = QStringLiteral("前文\n") + longest + u'a';
    EXPECT_EQ(file.write(unbroken),
              QStringLiteral("下書きを保存できませんでした（本文に、区切りのない2048文字を超える"
                             "文字の並びがあります。空白か改行を入れると保存できます）"));
    // Such a file all the same, as something else might have written it: set aside as it was.
    const QByteArray bytes = DraftFile::encode(unbroken);
    put(bytes);
    const DraftFile::Loaded loaded = file.load();
    EXPECT_FALSE(loaded.draft.has_value());
    EXPECT_EQ(loaded.error,
              QStringLiteral("下書きのファイル「%1」は読み込みません（本文に、区切りのない2048文字"
                             "を超える文字の並びがあります）。")
                  .arg(file.path()));
    EXPECT_EQ(bytesOf(loaded.keptAside), bytes);
}

TEST_F(DraftFileTest, aFolderThatCannotBeReadIsNamedAndNothingIsWrittenIntoIt) {
    // A file where the folder should be.
    QDir().mkpath(QFileInfo(folder()).path());
    {
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const DraftFile::Loaded notAFolder = DraftFile(folder()).load();
    EXPECT_TRUE(notAFolder.folderUnreadable);
    EXPECT_FALSE(notAFolder.draft.has_value());
    EXPECT_EQ(notAFolder.error,
              QStringLiteral("下書きのフォルダー「%1」を開けませんでした（フォルダーではなく通常の"
                             "ファイルです）。前回の下書きがあっても元に戻せないため、このフォルダ"
                             "ーには何も書き込みません。フォルダーを確かめてから、もう一度起動して"
                             "ください。")
                  .arg(folder()));
    ASSERT_TRUE(QFile::remove(folder()));

    // A folder holding a draft that its permissions keep from being read.
    ASSERT_EQ(DraftFile(folder()).write(letter_), QString());
    ASSERT_EQ(::chmod(local(folder()).constData(), 0), 0);
    DraftFile::Loaded locked;
    withoutRootPowers([&] { locked = DraftFile(folder()).load(); });
    ::chmod(local(folder()).constData(), 0700);
    EXPECT_TRUE(locked.folderUnreadable);
    EXPECT_FALSE(locked.draft.has_value());
    EXPECT_TRUE(locked.error.startsWith(
        QStringLiteral("下書きのフォルダー「%1」を開けませんでした（読み込む権限がありません）。")
            .arg(folder())))
        << locked.error.toStdString();

    // Writes refused: not even root's writer touches what is there.
    std::mutex mutex;
    QStringList reports;
    {
        DraftWriter writer(DraftFile(folder()), [&](const QString& error) {
            const std::lock_guard lock(mutex);
            reports.append(error);
        });
        writer.refuseWrites(QStringLiteral("書けません"));
        Draft other = letter_;
        for (const QString& subject : {QStringLiteral("一"), QStringLiteral("二")}) {
            other.subject = subject;
            writer.submit(other);
            writer.wait();
            EXPECT_TRUE(writer.unsaved());
        }
        writer.submit(Draft()); // an emptied window has nothing to keep
        writer.wait();
        EXPECT_FALSE(writer.unsaved());
    }
    EXPECT_EQ(reports, QStringList{QStringLiteral("書けません")});
    EXPECT_EQ(DraftFile(folder()).load().draft, letter_);
}

TEST_F(DraftFileTest, leftoversOfWritesCutShortGoAndNothingElseDoes) {
    ASSERT_EQ(DraftFile(folder()).write(letter_), QString());
    const auto make = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    make(QStringLiteral(".draft.json.AbC123"), QByteArray(1 << 20, 'x')); // a crash's leftover
    make(QStringLiteral(".draft.json.zZ9aa0"), "{");                      // another
    make(QStringLiteral(".draft.json.Live01"), "being written");
    make(QStringLiteral(".draft.json.short"), "not our name");
    make(QStringLiteral("notes.txt"), "the user's");
    make(QStringLiteral("draft.json.broken-20240101-000000"), "kept aside earlier");
    const QString outside = root_.filePath(QStringLiteral("outside.txt"));
    make(QStringLiteral("../../outside.txt"), "linked to");
    ASSERT_EQ(::symlink(local(outside).constData(),
                        local(folder() + QStringLiteral("/.draft.json.Link01")).constData()),
              0);
    ASSERT_EQ(::mkfifo(local(folder() + QStringLiteral("/.draft.json.Fifo01")).constData(), 0600),
              0);
    // Another instance of the program writing right now holds its file locked.
    const int live = ::open(local(folder() + QStringLiteral("/.draft.json.Live01")).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    const DraftFile::Loaded loaded = DraftFile(folder()).load();
    ::close(live);
    EXPECT_EQ(loaded.draft, letter_);
    EXPECT_EQ(loaded.error, QString());
    EXPECT_EQ(allEntries(), (QStringList{".draft.json.Fifo01", ".draft.json.Link01",
                                         ".draft.json.Live01", ".draft.json.short", "draft.json",
                                         "draft.json.broken-20240101-000000", "notes.txt"}));
    EXPECT_EQ(bytesOf(outside), QByteArray("linked to"));

    // Once its writer has gone, it is a leftover too.
    EXPECT_EQ(DraftFile(folder()).load().draft, letter_);
    EXPECT_FALSE(allEntries().contains(QStringLiteral(".draft.json.Live01")));
}

} // namespace
