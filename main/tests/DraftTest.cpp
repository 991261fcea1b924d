// The draft of the unsent letter, with the real main window and the real draft file in a
// temporary folder: kept while it is written and at the program's end, back at the next start,
// gone once the server accepted the letter or the window was emptied, set aside when broken, and a
// failure to write it reported once.

#include "DraftFile.h"
#include "DraftKeeper.h"
#include "EventLoop.h"
#include "Form3.h"
#include "HostileFiles.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "SettingsFile.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace fumikura;
using fumikura::testing::HangGuard;
using fumikura::testing::runEventLoop;
using fumikura::testing::TestPlatform;

namespace {

class DraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.writeFile(paths::kServerFileWritten.toString(), "smtp.example.jp\r\n");
        platform_.writeFile(paths::kAddressFile.toString(), "taro@example.jp\r\n");
        start();
    }
    void TearDown() override { EXPECT_EQ(platform_.errors, QStringList()); }

    // A start of the program: a fresh window set, its main window shown.
    void start() {
        windows_.reset();
        windows_ = std::make_unique<WindowSet>(platform_);
        windows_->show<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    Form3* form() const { return windows_->find<Form3>(); }
    DraftFile file() const { return DraftFile(platform_.draftsFolder()); }
    std::optional<Draft> onDisk() const { return file().load().draft; }

    // Types as the user does, key by key.
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
    }
    void typeLetter() {
        type(form()->Text1, QStringLiteral("hanako@example.jp"));
        type(form()->Text5, QStringLiteral("Kaigi"));
        type(form()->RichTextBox1, QStringLiteral("Line one"));
        QTest::keyClick(form()->RichTextBox1, Qt::Key_Return);
        type(form()->RichTextBox1, QStringLiteral("Line two"));
    }
    Draft typedLetter() const {
        return {QStringLiteral("hanako@example.jp"), QStringLiteral("Kaigi"),
                QStringLiteral("Line one\nLine two"), QString()};
    }
    // Waits until the pause after the last key has run out and the writer has written.
    bool waitForDisk(const std::optional<Draft>& expected) {
        return QTest::qWaitFor([&] { return onDisk() == expected; }, 10000);
    }
    QStringList noticeTitles() const {
        QStringList titles;
        for (const TestPlatform::Notice& notice : platform_.notices)
            titles.append(notice.title);
        return titles;
    }

    TestPlatform platform_;
    std::unique_ptr<WindowSet> windows_;
};

TEST_F(DraftTest, aLetterWrittenComesBackAtTheNextStartWithANotice) {
    QTemporaryDir files;
    const QString photo = files.filePath(QStringLiteral("写真.jpg"));
    QFile(photo).open(QIODevice::WriteOnly);
    typeLetter();
    form()->setAttachmentPath(photo);
    Draft expected = typedLetter();
    expected.attachment = photo;
    ASSERT_TRUE(waitForDisk(expected));
    EXPECT_TRUE(platform_.notices.isEmpty());

    start();
    EXPECT_EQ(form()->Text1->text(), expected.recipient);
    EXPECT_EQ(form()->Text5->text(), expected.subject);
    EXPECT_EQ(form()->RichTextBox1->text(), expected.body);
    EXPECT_EQ(form()->attachmentPath(), photo);
    EXPECT_EQ(noticeTitles(), QStringList{QStringLiteral("下書きを元に戻しました")});
}

TEST_F(DraftTest, eachOrdinaryEndWritesWhatTheLastPauseHadNotYetKept) {
    const std::pair<const char*, std::function<void(Form3*)>> ends[] = {
        {"Command9", [](Form3* f) { QTest::mouseClick(f->Command9, Qt::LeftButton); }},
        {"Command3", [](Form3* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); }},
        {"close box", [](Form3* f) { f->close(); }},
    };
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        start();
        form()->RichTextBox1->clear();
        typeLetter();
        // Ended at once, before the pause has run out.
        Form3* main = form();
        EXPECT_EQ(runEventLoop([&] { end(main); }), 0);
        EXPECT_EQ(onDisk(), typedLetter());
        ASSERT_TRUE(QFile::remove(file().path()));
    }
}

TEST_F(DraftTest, anAcceptedSendOrAnEmptiedWindowLeavesNoDraftAndAFailedSendKeepsIt) {
    typeLetter();
    ASSERT_TRUE(waitForDisk(typedLetter()));

    platform_.sendResult = QStringLiteral("サーバ「smtp.example.jp」に接続できませんでした。");
    QTest::mouseClick(form()->Command1, Qt::LeftButton);
    ASSERT_EQ(platform_.sentMails().size(), 1);
    form()->findChild<DraftKeeper*>()->saveNow();
    EXPECT_EQ(onDisk(), typedLetter());

    platform_.sendResult.clear();
    QTest::mouseClick(form()->Command1, Qt::LeftButton);
    ASSERT_EQ(platform_.sentMails().size(), 2);
    ASSERT_TRUE(waitForDisk(std::nullopt));
    // The sent letter stays in the window but is no draft, not even at the end of the program.
    form()->findChild<DraftKeeper*>()->saveNow();
    EXPECT_FALSE(QFileInfo::exists(file().path()));
    platform_.messages.clear();

    // Written on after the send, it is a draft again, until the window is emptied.
    type(form()->RichTextBox1, QStringLiteral(" P.S."));
    Draft more = typedLetter();
    more.body += QStringLiteral(" P.S.");
    ASSERT_TRUE(waitForDisk(more));
    for (QLineEdit* edit : {form()->Text1, form()->Text5})
        edit->clear();
    form()->RichTextBox1->selectAll();
    QTest::keyClick(form()->RichTextBox1, Qt::Key_Delete);
    ASSERT_TRUE(waitForDisk(std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(file().path()));
}

TEST_F(DraftTest, aBrokenDraftIsKeptAsideAndTheProgramStartsEmpty) {
    QDir().mkpath(file().folder());
    QFile broken(file().path());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": \"fumikura-draft\", \"version\": 1, \"body\": \"cut o");
    broken.close();

    start();
    EXPECT_EQ(form()->RichTextBox1->text(), QString());
    EXPECT_EQ(noticeTitles(), QStringList{QStringLiteral("下書きを読めませんでした")});
    const QStringList aside =
        QDir(file().folder()).entryList({QStringLiteral("draft.json.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(platform_.notices.first().text.contains(aside.first()));
    // The new letter is kept as usual.
    typeLetter();
    EXPECT_TRUE(waitForDisk(typedLetter()));
}

TEST_F(DraftTest, aDraftThatCannotBeWrittenIsReportedOnceNotOnEveryKey) {
    // A file where the folder should be: no draft can be written.
    QDir().mkpath(QFileInfo(file().folder()).path());
    QFile blocker(file().folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    DraftKeeper* keeper = form()->findChild<DraftKeeper*>();
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        type(form()->RichTextBox1, key);
        keeper->saveNow();
    }
    QTest::qWait(DraftKeeper::kPauseMs * 2); // the reports reach the UI thread queued
    ASSERT_EQ(noticeTitles(), QStringList{QStringLiteral("下書きを保存できません")});
    EXPECT_EQ(
        platform_.notices.first().text,
        QStringLiteral("下書きのフォルダーを作れませんでした（同じ名前のファイルがあります）\n"
                       "書いた内容はこのウィンドウに残っています。"));
}

TEST_F(DraftTest, aNamedPipeInTheDraftsPlaceNeitherBlocksTheStartNorStaysThere) {
    QDir().mkpath(file().folder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file().path()).constData(), 0600), 0);
    {
        const HangGuard guard;
        start();
    }
    EXPECT_EQ(form()->RichTextBox1->text(), QString());
    // One notice: why, and where what was there is kept.
    ASSERT_EQ(platform_.notices.size(), 1);
    const QStringList told = platform_.notices[0].text.split(u'\n');
    ASSERT_EQ(told.size(), 3) << platform_.notices[0].text.toStdString();
    EXPECT_EQ(told[0],
              QStringLiteral("下書きのファイル「%1」は名前付きパイプ（FIFO）で、通常のファイルでは"
                             "ないため読み込みません。")
                  .arg(file().path()));
    EXPECT_EQ(told[1], QStringLiteral("読めない下書きは次の名前で残してあります："));
    EXPECT_TRUE(told[2].startsWith(file().path() + QStringLiteral(".broken-")))
        << told[2].toStdString();
    typeLetter();
    EXPECT_TRUE(waitForDisk(typedLetter()));
}

TEST_F(DraftTest, aDraftsFolderThatCannotBeReadIsNamedAtTheStartAndNeverWrittenInto) {
    // Something else than a folder where the drafts folder should be: what it is stays as it was
    // for the whole run, and the letter stays on screen as not kept.
    QDir().mkpath(QFileInfo(file().folder()).path());
    QFile blocker(file().folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("the user's");
    blocker.close();
    start();
    ASSERT_EQ(noticeTitles(), QStringList{QStringLiteral("下書きを読めませんでした")});
    EXPECT_TRUE(platform_.notices.first().text.startsWith(
        QStringLiteral("下書きのフォルダー「%1」を開けませんでした").arg(file().folder())));

    DraftKeeper* keeper = form()->findChild<DraftKeeper*>();
    EXPECT_FALSE(keeper->unsaved());
    typeLetter();
    keeper->saveNow();
    EXPECT_TRUE(keeper->unsaved());
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform_.notices.size() == 2; }, 5000));
    EXPECT_EQ(platform_.notices[1].title, QStringLiteral("下書きを保存できません"));
    EXPECT_EQ(platform_.notices[1].text,
              QStringLiteral("下書きのフォルダー「%1」を読めなかったため、下書きは保存していません"
                             "\n書いた内容はこのウィンドウに残っています。")
                  .arg(file().folder()));
    // Even once the way is free, nothing is written in this run.
    ASSERT_TRUE(QFile::remove(file().folder()));
    type(form()->RichTextBox1, QStringLiteral("!"));
    keeper->saveNow();
    EXPECT_TRUE(keeper->unsaved());
    EXPECT_FALSE(QFileInfo::exists(file().folder()));
    // An emptied window has nothing to lose.
    for (QLineEdit* edit : {form()->Text1, form()->Text5})
        edit->clear();
    form()->RichTextBox1->clear();
    keeper->saveNow();
    EXPECT_FALSE(keeper->unsaved());
}

// Ending with a letter that cannot be kept is asked first, whichever way the user ends.
TEST_F(DraftTest, endingWithALetterThatCannotBeKeptAsksFirst) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file().folder()).path()));
    QFile blocker(file().folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    typeLetter();
    const QString question =
        QStringLiteral("下書きを保存できません。終了すると書いた内容は失われます。終了しますか？");
    const std::function<void()> ends[] = {
        [&] { QTest::mouseClick(form()->Command9, Qt::LeftButton); },
        [&] { QTest::mouseClick(form()->Command3, Qt::LeftButton); },
        [&] { form()->close(); },
    };
    for (const auto& end : ends) {
        platform_.questions.clear();
        platform_.questionAnswers = {false};
        end();
        ASSERT_EQ(platform_.questions.size(), 1);
        EXPECT_EQ(platform_.questions[0].text, question);
        EXPECT_EQ(platform_.questions[0].accept, QStringLiteral("終了"));
        EXPECT_EQ(platform_.questions[0].reject, QStringLiteral("キャンセル"));
        EXPECT_FALSE(windows_->ended());
        EXPECT_TRUE(form()->isVisible());
    }
    platform_.questionAnswers = {true};
    QTest::mouseClick(form()->Command9, Qt::LeftButton);
    EXPECT_TRUE(windows_->ended());

    // A letter that is kept ends without a question.
    ASSERT_TRUE(QFile::remove(file().folder()));
    start();
    typeLetter();
    platform_.questions.clear();
    QTest::mouseClick(form()->Command9, Qt::LeftButton);
    EXPECT_TRUE(platform_.questions.isEmpty());
    EXPECT_TRUE(windows_->ended());
}

TEST_F(DraftTest, theLetterIsUnsavedFromAFailedWriteUntilAWriteSucceeds) {
    DraftKeeper* keeper = form()->findChild<DraftKeeper*>();
    typeLetter();
    keeper->saveNow();
    EXPECT_FALSE(keeper->unsaved());

    // The folder replaced by a file: the next write fails.
    ASSERT_TRUE(QDir(file().folder()).removeRecursively());
    QFile blocker(file().folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    type(form()->RichTextBox1, QStringLiteral("!"));
    keeper->saveNow();
    EXPECT_TRUE(keeper->unsaved());
    keeper->saveNow(); // unchanged, and still not on the disk
    EXPECT_TRUE(keeper->unsaved());

    ASSERT_TRUE(QFile::remove(file().folder()));
    keeper->saveNow();
    EXPECT_FALSE(keeper->unsaved());
    Draft expected = typedLetter();
    expected.body += u'!';
    EXPECT_EQ(onDisk(), expected);
    QTest::qWait(DraftKeeper::kPauseMs); // the failure's notice reaches the UI thread queued
    platform_.notices.clear();
}

} // namespace
