// The draft file on disk: what a write leaves there, how a broken file is set aside, and how the
// writer's thread supersedes, removes and reports.

#include "DraftFile.h"

#include "DraftWriter.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

using namespace fumikura;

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

} // namespace
