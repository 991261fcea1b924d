// The file chosen to go with a mail: what the main window shows of it, and whether it is still the
// file that was chosen when the mail goes.

#include "AttachmentChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

// Writes `bytes` to `path`, replacing any earlier content; a failed assertion returns from this
// helper only, so the calling case goes on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The size formatter handed to label(): 5 becomes "5 バイト", which the label test expects inside the
// full-width parentheses.
QString sizeInBytes(qint64 size) {
    return QStringLiteral("%1 バイト").arg(size);
}

// Each case builds a file state, lets AttachmentChoice::of take its snapshot, changes the state,
// then expects problem() to quote the path in 「」 followed by the case's sentence, or to be empty.
TEST(AttachmentChoice, namesAFileThatChangedOrWentSinceItWasChosen) {
    const QString kMissing = QStringLiteral("が見つかりません。");
    const QString kChanged = QStringLiteral("は、選んだあとで変更されています。");
    const QString kFolder = QStringLiteral("はフォルダーです。");
    const struct {
        const char* label;
        std::function<void(const QString&)> before; // makes what is chosen
        std::function<void(const QString&)> after;  // what happens before the send
        QString problem;                            // a piece of the text; empty for none
    } cases[] = {
        {"unchanged", [](const QString& p) { write(p, "12345"); }, [](const QString&) {}, {}},
        {"removed", [](const QString& p) { write(p, "12345"); },
         [](const QString& p) { QFile::remove(p); }, kMissing},
        {"grown", [](const QString& p) { write(p, "12345"); },
         [](const QString& p) { write(p, "123456"); }, kChanged},
        {"rewritten, same size", [](const QString& p) { write(p, "12345"); },
         [](const QString& p) {
             // Same length as before, so only the modification time, moved one minute on, can show
             // that the file changed.
             write(p, "54321");
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(
                 file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                  QFileDevice::FileModificationTime));
         },
         kChanged},
        {"a folder in its place", [](const QString& p) { write(p, "12345"); },
         [](const QString& p) {
             // Removing the file first lets mkpath create a folder under the same name.
             QFile::remove(p);
             QDir().mkpath(p);
         },
         kFolder},
        {"missing when chosen", [](const QString&) {}, [](const QString&) {}, kMissing},
        {"made after it was chosen", [](const QString&) {},
         [](const QString& p) { write(p, "12345"); }, kChanged},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, [](const QString&) {}, kFolder},
    };
    for (const auto& c : cases) {
        // A fresh temporary folder for each case, so one case's file or folder never carries into
        // the next.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("写真.jpg"));
        c.before(path);
        // The choice is taken between `before` and `after`; problem() is asked only once `after`
        // has run.
        const AttachmentChoice chosen = AttachmentChoice::of(path);
        c.after(path);
        const QString problem = chosen.problem();
        if (c.problem.isEmpty()) {
            EXPECT_EQ(problem, QString()) << c.label;
            continue;
        }
        // The bracketed path must come directly before the phrase, as in 「…/写真.jpg」が見つかりません。
        EXPECT_TRUE(problem.contains(QStringLiteral("「%1」").arg(path) + c.problem))
            << c.label << ": " << problem.toStdString();
        // Every problem text ends by saying that the mail was not sent.
        EXPECT_TRUE(problem.endsWith(QStringLiteral("メールは送信していません。"))) << c.label;
    }
}

TEST(AttachmentChoice, labelGivesTheNameAndTheSizeOrThatThereIsNoFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("夏の写真.jpg"));
    write(path, "12345");
    EXPECT_EQ(AttachmentChoice::of(path).label(sizeInBytes),
              QStringLiteral("夏の写真.jpg（5 バイト）"));
    // A path with nothing behind it gets "（見つかりません）" in place of a size.
    EXPECT_EQ(AttachmentChoice::of(folder.filePath(QStringLiteral("ない.txt"))).label(sizeInBytes),
              QStringLiteral("ない.txt（見つかりません）"));
    // Nothing chosen is no problem.
    EXPECT_EQ(AttachmentChoice::of(QString()).problem(), QString());
}

} // namespace
