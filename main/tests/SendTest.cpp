// The send: one call of the sending component per click with the six texts, the component's
// failure shown on the line below "エラー", and the windows kept alive but closed to input while it
// runs.

#include "Form1.h"
#include "Form3.h"
#include "Form4.h"
#include "Form6.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "SendWatch.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

const QString kFixedHeaderText = QStringLiteral("\t>Message-ID: 12345");

class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.writeFile(paths::kServerFileWritten.toString(), "smtp.example.jp\r\n");
        platform_.writeFile(paths::kAddressFile.toString(), "taro@example.jp\r\n");
        windows_.start();
        form_ = windows_.find<Form3>();
    }
    void send() { QTest::mouseClick(form_->Command1, Qt::LeftButton); }
    // Sends with the send held: `during` runs inside the send, on the UI thread; the send goes on
    // when it returns.
    void sendHeld(const std::function<void()>& during) {
        platform_.holdSends();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            during();
            ran = true;
            platform_.releaseSend();
        });
        send();
        EXPECT_TRUE(ran);
    }
    // The progress window, once the send has run long enough to get one.
    std::shared_ptr<TestPlatform::ProgressRecord> progressWindow() {
        if (!QTest::qWaitFor([&] { return !platform_.progressWindows.isEmpty(); }, 5000))
            throw std::runtime_error("no progress window came");
        return platform_.progressWindows.last();
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
    Form3* form_ = nullptr;
};

TEST_F(SendTest, passesTheSixTextsAndConfirmsSuccessInANotice) {
    form_->Text1->setText(QStringLiteral("hanako@example.jp"));
    form_->Text5->setText(QStringLiteral("お元気ですか"));
    form_->RichTextBox1->replaceText(QStringLiteral("一行目\r\n二行目"));
    QTemporaryDir files;
    const QString photo = files.filePath(QStringLiteral("写真.jpg"));
    mail::writeBytes(photo, "JPEG");
    windows_.reach<Form4>().Text1->setText(photo);
    send();

    const QList<Mail> sent = platform_.sentMails();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].server, QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(sent[0].recipient, QStringLiteral("hanako@example.jp") + kFixedHeaderText);
    EXPECT_EQ(sent[0].sender, QStringLiteral("taro@example.jp"));
    EXPECT_EQ(sent[0].subject, QStringLiteral("お元気ですか"));
    EXPECT_EQ(sent[0].body, QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(sent[0].attachment, photo);
    // No box to dismiss: a notice that goes by itself names the recipient and the file.
    EXPECT_TRUE(platform_.messages.isEmpty());
    EXPECT_TRUE(platform_.errors.isEmpty());
    ASSERT_EQ(platform_.notices.size(), 1);
    EXPECT_EQ(platform_.notices[0].title, QStringLiteral("メールを送信しました"));
    EXPECT_EQ(platform_.notices[0].text,
              QStringLiteral("宛先：hanako@example.jp\n添付ファイル：写真.jpg"));
    // Nothing is cleared but the attachment, which went with this mail.
    EXPECT_EQ(form_->Text1->text(), QStringLiteral("hanako@example.jp"));
    EXPECT_EQ(form_->RichTextBox1->text(), QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(form_->attachmentPath(), QString());
}

TEST_F(SendTest, emptyFieldsAreStillSentWithTheFixedHeaderTextOnceTheUserConfirms) {
    platform_.questionAnswers = {true};
    send();
    EXPECT_EQ(platform_.questions.size(), 1);
    const QList<Mail> sent = platform_.sentMails();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].recipient, kFixedHeaderText);
    EXPECT_EQ(sent[0].subject, QString());
    EXPECT_EQ(sent[0].body, QString());
    EXPECT_EQ(sent[0].attachment, QString());
}

TEST_F(SendTest, anEmptySubjectIsAskedAboutFirstAndCancelSendsNothing) {
    windows_.close<Form1>();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    form_->Text1->setText(QStringLiteral("hanako@example.jp"));
    form_->RichTextBox1->replaceText(QStringLiteral("本文"));
    // Blank is empty too, the full-width space included.
    for (const QString& subject : {QString(), QStringLiteral(" \u3000 ")}) {
        platform_.questions.clear();
        form_->Text5->setText(subject);
        // Tab from the recipient box lands on 送信, and the space bar presses it.
        form_->Text1->setFocus();
        QTest::keyClick(form_->Text1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form_->Command1);
        platform_.questionAnswers = {false};
        QTest::keyClick(form_->Command1, Qt::Key_Space);
        ASSERT_EQ(platform_.questions.size(), 1);
        EXPECT_EQ(platform_.questions[0].parent, form_);
        EXPECT_EQ(platform_.questions[0].text,
                  QStringLiteral("件名が入力されていません。このまま送信しますか？"));
        EXPECT_EQ(platform_.questions[0].accept, QStringLiteral("送信"));
        EXPECT_EQ(platform_.questions[0].reject, QStringLiteral("キャンセル"));
        EXPECT_TRUE(platform_.sentMails().isEmpty());
        EXPECT_TRUE(platform_.notices.isEmpty());
        EXPECT_TRUE(platform_.messages.isEmpty());
        EXPECT_TRUE(platform_.errors.isEmpty());
    }

    // 送信 sends it as it is.
    platform_.questionAnswers = {true};
    send();
    ASSERT_EQ(platform_.sentMails().size(), 1);
    EXPECT_EQ(platform_.sentMails()[0].subject, QStringLiteral(" \u3000 "));
    EXPECT_EQ(platform_.notices.size(), 1);

    // A subject asks nothing.
    form_->Text5->setText(QStringLiteral("件名"));
    send();
    EXPECT_EQ(platform_.questions.size(), 2);
    EXPECT_EQ(platform_.sentMails().size(), 2);
}

// An address typed in an input method's full-width mode or with a stray space is offered
// corrected in one question; the mail goes to the corrected form only when the user says so.
TEST_F(SendTest, addressesTypedInFullWidthOrWithStraySpacesAreOfferedCorrectedFirst) {
    const struct {
        const char* typed;
        const char* sender; // the address of 設定
        const char* shown;  // the lines of the question after its first
        const char* recipient;
        const char* senderSent;
    } cases[] = {
        {"ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ", "taro@example.jp", "\n宛先：hanako@example.jp",
         "hanako@example.jp", "taro@example.jp"},
        {"山田花子 <hanako @ example.jp>, jiro＠example。jp", "taro@example.jp",
         "\n宛先：山田花子 <hanako@example.jp>, jiro@example.jp",
         "山田花子 <hanako@example.jp>, jiro@example.jp", "taro@example.jp"},
        {"hanako@example.jp", "ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ\u3000",
         "\n差出人：taro@example.jp\n\n差出人のアドレスは「設定」で直しておくと",
         "hanako@example.jp", "taro@example.jp"},
    };
    form_->Text5->setText(QStringLiteral("件名"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        windows_.reach<Form6>().setCurrentAddress(QString::fromUtf8(c.sender));
        // Declined: nothing goes, and the box keeps what was typed.
        platform_.questions.clear();
        platform_.questionAnswers = {false};
        form_->Text1->setText(QString::fromUtf8(c.typed));
        const qsizetype before = platform_.sentMails().size();
        send();
        ASSERT_EQ(platform_.questions.size(), 1);
        EXPECT_TRUE(platform_.questions[0].text.contains(QString::fromUtf8(c.shown)))
            << platform_.questions[0].text.toStdString();
        EXPECT_EQ(platform_.questions[0].accept, QStringLiteral("直して送信"));
        EXPECT_EQ(platform_.questions[0].reject, QStringLiteral("キャンセル"));
        EXPECT_EQ(platform_.sentMails().size(), before);
        EXPECT_EQ(form_->Text1->text(), QString::fromUtf8(c.typed));

        // Accepted: the corrected form goes, and stays in the box.
        platform_.questionAnswers = {true};
        send();
        ASSERT_EQ(platform_.sentMails().size(), before + 1);
        EXPECT_EQ(platform_.sentMails().last().recipient,
                  QString::fromUtf8(c.recipient) + kFixedHeaderText);
        EXPECT_EQ(platform_.sentMails().last().sender, QString::fromUtf8(c.senderSent));
        EXPECT_EQ(form_->Text1->text(), QString::fromUtf8(c.recipient));
    }
    // A TAB pasted into the box parts addresses as a space does: no recipient after it is lost.
    windows_.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
    form_->Text1->setText(QStringLiteral("a@example.jp\tb@example.jp"));
    send();
    EXPECT_EQ(platform_.sentMails().last().recipient,
              QStringLiteral("a@example.jp b@example.jp") + kFixedHeaderText);
    EXPECT_EQ(platform_.notices.last().text, QStringLiteral("宛先：a@example.jp、b@example.jp"));

    // Addresses as the send takes them ask nothing.
    platform_.questions.clear();
    form_->Text1->setText(QStringLiteral("hanako@example.jp\u3000"));
    send();
    EXPECT_TRUE(platform_.questions.isEmpty());
}

// A settings file that could not be read at the start is named at the send, with why, instead of
// being taken for an empty setting; nothing is sent.
TEST(SendWithBrokenSettings, namesTheFileThatCouldNotBeRead) {
    TestPlatform platform;
    platform.writeFile(paths::kAddressFile.toString(), "taro@example.jp\r\n");
    const QString server = platform.drivePaths().localPath(paths::kServerFileWritten);
    ASSERT_EQ(::mkfifo(QFile::encodeName(server).constData(), 0600), 0);
    WindowSet windows(platform);
    windows.start();
    Form3& form = *windows.find<Form3>();
    form.Text1->setText(QStringLiteral("hanako@example.jp"));
    form.Text5->setText(QStringLiteral("件名"));
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_TRUE(platform.sentMails().isEmpty());
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].startsWith(QStringLiteral("エラー\n")));
    EXPECT_TRUE(platform.messages[0].contains(server)) << platform.messages[0].toStdString();
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("名前付きパイプ")))
        << platform.messages[0].toStdString();
}

TEST_F(SendTest, failureIsShownOnTheLineBelowTheWordErrorAndTheFieldsStay) {
    platform_.sendResult = QStringLiteral("サーバ「smtp.example.jp」に接続できませんでした。");
    form_->Text5->setText(QStringLiteral("件名"));
    send();
    EXPECT_EQ(
        platform_.messages,
        QStringList{QStringLiteral("エラー\nサーバ「smtp.example.jp」に接続できませんでした。")});
    EXPECT_EQ(form_->Text5->text(), QStringLiteral("件名"));
    EXPECT_TRUE(platform_.notices.isEmpty());

    // A second click sends again, with the same texts.
    send();
    const QList<Mail> sent = platform_.sentMails();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].subject, sent[0].subject);
    EXPECT_EQ(platform_.messages.size(), 2);
}

TEST_F(SendTest, aClosedSettingsWindowGivesTheSavedTexts) {
    form_->Text5->setText(QStringLiteral("件名"));
    windows_.close<Form6>();
    send();
    const QList<Mail> sent = platform_.sentMails();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].server, QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(sent[0].sender, QStringLiteral("taro@example.jp"));
    // The send reached the window again, hidden, which read the files.
    ASSERT_NE(windows_.find<Form6>(), nullptr);
    EXPECT_FALSE(windows_.find<Form6>()->isVisible());
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(SendTest, whileSendingWindowsPaintShowABusyCursorAndRunNoOtherHandler) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    form_->Text5->setText(QStringLiteral("件名"));
    platform_.holdSends();
    PaintCounter counter;
    form_->Text1->installEventFilter(&counter);

    bool checked = false;
    QTimer::singleShot(50, [&] {
        // Inside the send: the user sees a busy cursor...
        EXPECT_TRUE(windows_.busy());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // ...a handler that falls due waits, and the frame's close box does nothing...
        form_->Command6->click();
        EXPECT_EQ(windows_.find<Form6>()->isVisible(), false);
        EXPECT_FALSE(form_->close());
        EXPECT_FALSE(windows_.ended());
        // ...while the windows still paint.
        const int before = counter.paints;
        form_->Text1->update();
        QTimer::singleShot(50, [&, before] {
            EXPECT_GT(counter.paints, before);
            checked = true;
            platform_.releaseSend();
        });
    });
    send();
    EXPECT_TRUE(checked);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The handler that waited runs once the send is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows_.find<Form6>()->isVisible(); }, 2000));
    EXPECT_EQ(platform_.sentMails().size(), 1);
}

TEST_F(SendTest, endButtonsAndTheCloseBoxDuringASendDoNotEndTheProgramAfterwards) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    form_->Text5->setText(QStringLiteral("件名"));
    platform_.holdSends();
    QTimer::singleShot(0, [&] {
        for (PictureButton* end : {form_->Command9, form_->Command3})
            QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, end->geometry().center());
        QTest::mouseClick(form_->Command9, Qt::LeftButton);
        EXPECT_FALSE(form_->close());
        platform_.releaseSend();
    });
    send();
    // Whatever was held back would be delivered now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(windows_.ended());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(platform_.sentMails().size(), 1);
}

TEST_F(SendTest, aSendThatTakesAWhileShowsHowFarItHasGotUntilTheServerAnswers) {
    using Stage = smtp::Progress::Stage;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    form_->Text1->setText(QStringLiteral("hanako@example.jp"));
    form_->Text5->setText(QStringLiteral("写真です"));
    const std::uint64_t total = 3565158; // 3.4 MB
    std::shared_ptr<TestPlatform::ProgressRecord> window;
    sendHeld([&] {
        window = progressWindow();
        EXPECT_EQ(window->parent, form_);
        EXPECT_EQ(window->views.first().step, QStringLiteral("接続中（smtp.example.jp）"));
        EXPECT_TRUE(window->views.first().canCancel);
        EXPECT_EQ(window->views.first().cancelText, QStringLiteral("キャンセル"));

        platform_.reportProgress({{Stage::Connecting, 0, total}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->views.size() == 2; }, 5000));
        EXPECT_EQ(window->views.last().amount, QStringLiteral("0 バイト / 3.4 MB"));

        // Reports that come faster than the UI thread takes them are merged: the window is told
        // once, with the last.
        QList<smtp::Progress> reports;
        for (std::uint64_t i = 1; i <= 100; ++i)
            reports.append({Stage::Sending, 1258291 * i / 100, total});
        platform_.reportProgress(reports);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->views.size() == 3; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->views.size(), 3);
        EXPECT_EQ(window->views.last().step, QStringLiteral("送信中"));
        EXPECT_EQ(window->views.last().amount, QStringLiteral("1.2 MB / 3.4 MB"));
        EXPECT_EQ(window->views.last().percent, 35);

        // The main window's close box and end button bring the progress window to the front,
        // and do nothing else.
        EXPECT_FALSE(form_->close());
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                          form_->Command9->geometry().center());
        EXPECT_EQ(window->broughtToFront, 2);

        platform_.reportProgress({{Stage::Waiting, total, total}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->views.size() == 4; }, 5000));
        EXPECT_EQ(window->views.last().step, QStringLiteral("応答待ち"));
        EXPECT_EQ(window->views.last().percent, 100);
        EXPECT_FALSE(window->views.last().canCancel);
        EXPECT_EQ(window->views.last().cancelText, QStringLiteral("送信済みのため取り消せません"));
        // A press that comes anyway takes nothing back.
        platform_.pressCancel();
        EXPECT_EQ(window->views.size(), 4);
    });
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->open);
    EXPECT_TRUE(window->onUiThread);
    EXPECT_FALSE(platform_.lastSendCancelFlag());
    ASSERT_EQ(platform_.notices.size(), 1);
    EXPECT_EQ(platform_.notices[0].title, QStringLiteral("メールを送信しました"));
    EXPECT_TRUE(platform_.messages.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(windows_.ended());
}

// Any question the send asks meanwhile (a modal dialog) has the screen to itself: the progress
// window waits for the answer when its delay runs out during the question, and steps aside when
// it was already shown; clicks into the program's windows bring the question to the front.
TEST_F(SendTest, noProgressWindowCoversAQuestionAskedDuringTheSend) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    form_->Text5->setText(QStringLiteral("件名"));
    const auto ask = [&](const std::function<void(QDialog&)>& meanwhile) {
        QDialog question(form_);
        question.setModal(true);
        QTimer::singleShot(0, &question, [&] {
            meanwhile(question);
            question.accept();
        });
        question.exec();
    };
    std::shared_ptr<TestPlatform::ProgressRecord> window;
    sendHeld([&] {
        // Asked at once: the delay runs out during the question, and the window waits.
        ask([&](QDialog& question) {
            QTest::qWait(2 * SendWatch::kProgressDelay.count());
            EXPECT_TRUE(platform_.progressWindows.isEmpty());
            // A click into the main window brings the question, not a progress window, forward.
            EXPECT_FALSE(form_->close());
            EXPECT_TRUE(platform_.progressWindows.isEmpty());
            EXPECT_TRUE(question.isVisible());
        });
        // Answered: the window comes at once.
        ASSERT_EQ(platform_.progressWindows.size(), 1);
        window = platform_.progressWindows.first();
        EXPECT_TRUE(window->shown);

        // Asked while the window is shown: it steps aside until the answer.
        ask([&](QDialog&) { EXPECT_FALSE(window->shown); });
        EXPECT_TRUE(window->shown);
        EXPECT_EQ(platform_.progressWindows.size(), 1);
    });
    EXPECT_EQ(platform_.sentMails().size(), 1);
    EXPECT_FALSE(window->open);
}

TEST_F(SendTest, cancelBeforeTheMessageHasGoneTakesItBackAndSaysSoWithoutAnErrorBox) {
    form_->Text1->setText(QStringLiteral("hanako@example.jp"));
    form_->Text5->setText(QStringLiteral("書きかけ"));
    std::shared_ptr<TestPlatform::ProgressRecord> window;
    sendHeld([&] {
        window = progressWindow();
        platform_.reportProgress({{smtp::Progress::Stage::Sending, 1024, 4096}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->views.size() == 2; }, 5000));
        platform_.pressCancel();
        EXPECT_EQ(window->views.last().step, QStringLiteral("取り消し中"));
        EXPECT_FALSE(window->views.last().canCancel);
    });
    EXPECT_TRUE(platform_.lastSendCancelFlag());
    EXPECT_FALSE(window->open);
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join(u'\n').toStdString();
    EXPECT_TRUE(platform_.errors.isEmpty());
    ASSERT_EQ(platform_.notices.size(), 1);
    EXPECT_EQ(platform_.notices[0].title, QStringLiteral("送信を取り消しました"));
    EXPECT_EQ(platform_.notices[0].text,
              QStringLiteral("メールは送信していません。書いた内容はそのまま残っています。"));
    EXPECT_EQ(form_->Text5->text(), QStringLiteral("書きかけ"));
}

} // namespace
