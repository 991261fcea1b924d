// The attachment as the main window keeps it: chosen in the attachment window, shown in the main
// window with its name and size, kept when the attachment window closes, removed by ×, cleared by
// a send the server accepted and checked before the mail goes.

#include "Caption.h"
#include "Form3.h"
#include "Form4.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

// Each test starts with the server and sender files written, the window set started, the recipient
// and subject filled in the window found as Form3, and a 3584-byte photo in a temporary folder;
// the tests then drive the attachment window and that window by clicks.
class AttachmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both files are written before windows_.start(), so they are in place when the window set
        // starts.
        platform_.writeFile(paths::kServerFileWritten.toString(), "smtp.example.jp\r\n");
        platform_.writeFile(paths::kAddressFile.toString(), "taro@example.jp\r\n");
        windows_.start();
        main_ = windows_.find<Form3>();
        main_->Text1->setText(QStringLiteral("hanako@example.jp"));
        main_->Text5->setText(QStringLiteral("写真です"));
        photo_ = files_.filePath(QStringLiteral("夏の写真.jpg"));
        // 3584 bytes is 3.5 × 1024, which the row shows as "3.5 KB".
        mail::writeBytes(photo_, std::string(3584, 'x')); // 3.5 KB
    }
    // Picks `path` with the attachment window's browse, opening the window first.
    Form4& pick(const QString& path) {
        Form4& attach = windows_.show<Form4>();
        // The answer is queued before the click, so the file dialog that the browse opens has an
        // answer waiting.
        platform_.fileDialogAnswers.append(path);
        QTest::mouseClick(attach.Command1, Qt::LeftButton);
        return attach;
    }
    void send() { QTest::mouseClick(main_->Command1, Qt::LeftButton); }
    // Whether the main window shows an attachment row (its caption, the name and the ×).
    bool rowShown() const {
        // isVisibleTo(main_) judges each part against the main window alone, whether or not that
        // window is on screen; a mismatch of the caption or the × fails the test without ending
        // it.
        const bool shown = main_->Label3->isVisibleTo(main_);
        EXPECT_EQ(main_->Label4->isVisibleTo(main_), shown);
        EXPECT_EQ(main_->Command10->isVisibleTo(main_), shown);
        return shown;
    }

    // Members are made in this order: platform_ before windows_, which is built on it, and all of
    // them are destroyed before files_ removes the folder.
    QTemporaryDir files_;
    QString photo_;
    TestPlatform platform_;
    WindowSet windows_{platform_};
    Form3* main_ = nullptr;
};

TEST_F(AttachmentTest, aPickedFileIsShownInTheMainWindowAndStaysWhenTheWindowCloses) {
    EXPECT_FALSE(rowShown());
    Form4& attach = pick(photo_);
    EXPECT_TRUE(rowShown());
    EXPECT_EQ(main_->Label4->text(), QStringLiteral("添付"));
    EXPECT_EQ(main_->Label3->text(), QStringLiteral("夏の写真.jpg（3.5 KB）"));
    EXPECT_EQ(main_->Label3->toolTip(), photo_);
    EXPECT_EQ(main_->attachmentPath(), photo_);

    // Command2 closes the attachment window, and the chosen file must outlive it.
    QTest::mouseClick(attach.Command2, Qt::LeftButton);
    ASSERT_EQ(windows_.find<Form4>(), nullptr);
    EXPECT_TRUE(rowShown());
    send();
    ASSERT_EQ(platform_.sentMails().size(), 1);
    EXPECT_EQ(platform_.sentMails()[0].attachment, photo_);
    ASSERT_EQ(platform_.notices.size(), 1);
    // The notice names only the file, not its full path.
    EXPECT_TRUE(platform_.notices[0].text.endsWith(QStringLiteral("添付ファイル：夏の写真.jpg")));

    // Sent, the file is no longer chosen: the next mail goes without it.
    EXPECT_FALSE(rowShown());
    EXPECT_EQ(main_->attachmentPath(), QString());
    send();
    ASSERT_EQ(platform_.sentMails().size(), 2);
    EXPECT_EQ(platform_.sentMails()[1].attachment, QString());
}

TEST_F(AttachmentTest, whatIsTypedShowsInTheMainWindowALongNameShortenedInTheMiddle) {
    Form4& attach = windows_.show<Form4>();
    const QString longName = files_.filePath(
        QStringLiteral("とても長い名前の写真ファイル_運動会_二〇二四年十月_一.jpg"));
    // A 4-byte file, whose size the row gives in バイト rather than in KB.
    mail::writeBytes(longName, "JPEG");
    // Typed through the input method, as Japanese is.
    attach.Text1->setFocus();
    // A commit string alone inserts the whole path at once, as an input method commits it, rather
    // than key by key.
    QInputMethodEvent typed;
    typed.setCommitString(longName);
    QApplication::sendEvent(attach.Text1, &typed);
    EXPECT_EQ(main_->attachmentPath(), longName);
    const QString shown = main_->Label3->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("とても"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("（4 バイト）"))) << shown.toStdString();
    // U+2026 is the ellipsis put where the middle of the name was cut; the check after it holds
    // the shortened text within the label's width.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(main_->Label3->fontMetrics().horizontalAdvance(shown),
              main_->Label3->contentsRect().width());
}

TEST_F(AttachmentTest, theCrossRemovesItAndEmptiesTheOpenAttachmentWindow) {
    Form4& attach = pick(photo_);
    QTest::mouseClick(main_->Command10, Qt::LeftButton);
    EXPECT_FALSE(rowShown());
    EXPECT_EQ(main_->attachmentPath(), QString());
    EXPECT_EQ(attach.Text1->text(), QString());
    // A cancelled browse does not bring the removed file back.
    platform_.fileDialogAnswers.append(std::nullopt);
    QTest::mouseClick(attach.Command1, Qt::LeftButton);
    EXPECT_EQ(attach.Text1->text(), QString());
    EXPECT_EQ(platform_.fileDialogs.last().fileName, QString());
    send();
    ASSERT_EQ(platform_.sentMails().size(), 1);
    EXPECT_EQ(platform_.sentMails()[0].attachment, QString());
}

TEST_F(AttachmentTest, aSendTheServerAcceptedEmptiesTheOpenAttachmentWindowAFailedOneKeepsIt) {
    Form4& attach = pick(photo_);
    // A non-empty sendResult makes the send fail with that text, shown as one message; cleared,
    // the next send is accepted.
    platform_.sendResult = QStringLiteral("サーバ「smtp.example.jp」に接続できませんでした。");
    send();
    EXPECT_EQ(platform_.messages.size(), 1);
    EXPECT_TRUE(rowShown());
    EXPECT_EQ(attach.Text1->text(), photo_);

    platform_.sendResult.clear();
    send();
    EXPECT_FALSE(rowShown());
    EXPECT_EQ(attach.Text1->text(), QString());
    EXPECT_EQ(platform_.sentMails().size(), 2);
}

TEST_F(AttachmentTest, aFileThatChangedOrWentSinceItWasPickedIsNamedAndNothingIsSent) {
    // Each change comes after the pick, so the file no longer matches what was picked: it has
    // grown to 4000 bytes, or it is gone.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"grown", [&] { mail::writeBytes(photo_, std::string(4000, 'y')); }},
        {"removed", [&] { QFile::remove(photo_); }},
    };
    for (const auto& [label, change] : changes) {
        // Rewritten each round, since the round before changed or removed it.
        mail::writeBytes(photo_, std::string(3584, 'x'));
        platform_.errors.clear();
        pick(photo_);
        change();
        send();
        // The error names the path in 「」; nothing is sent and no notice is given, and the file
        // stays chosen.
        ASSERT_EQ(platform_.errors.size(), 1) << label;
        EXPECT_TRUE(platform_.errors[0].contains(QStringLiteral("「%1」").arg(photo_)))
            << platform_.errors[0].toStdString();
        EXPECT_TRUE(platform_.sentMails().isEmpty()) << label;
        EXPECT_TRUE(platform_.notices.isEmpty()) << label;
        EXPECT_EQ(main_->attachmentPath(), photo_) << label;
    }
    // Picked again, the file goes as it is now.
    mail::writeBytes(photo_, "new");
    // Picking again takes the file's new 3-byte size, so the check before the send passes.
    pick(photo_);
    EXPECT_EQ(main_->Label3->text(), QStringLiteral("夏の写真.jpg（3 バイト）"));
    send();
    // Still only the error of the loop's last round: this send added none.
    EXPECT_EQ(platform_.errors.size(), 1);
    ASSERT_EQ(platform_.sentMails().size(), 1);
    EXPECT_EQ(platform_.sentMails()[0].attachment, photo_);
}

} // namespace
