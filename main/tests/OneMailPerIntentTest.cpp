// One mail for each time the user means to send one, against a real SMTP server that answers at
// once: the rest of a double click, a triple click or a burst of the space bar sends nothing more,
// and the very same letter goes again only when the user says so. A terminating signal during a
// send ends the program as キャンセル would, then as the end buttons do.

#include "EndSignals.h"
#include "Form3.h"
#include "Form6.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

class OneMailPerIntent : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.realSender = true;
        platform_.settleTime = Platform::kInputSettleTime;
        windows_.start();
        form_ = windows_.find<Form3>();
        windows_.reach<Form6>().setCurrentServer(QString::fromStdString(server_.hostAndPort()));
        windows_.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
        form_->Text1->setText(QStringLiteral("hanako@example.jp"));
    }

    // A click on 送信 as the window system brings it: through the window, past every filter.
    void click() {
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                          form_->Command1->mapTo(form_, form_->Command1->rect().center()));
    }
    void clicks(int count) {
        for (int i = 0; i < count; ++i) {
            click();
            QTest::qWait(80);
        }
    }
    void settle() { QTest::qWait(int(Platform::kInputSettleTime.count()) + 200); }

    mail::MailServer server_;
    TestPlatform platform_;
    WindowSet windows_{platform_};
    Form3* form_ = nullptr;
};

TEST_F(OneMailPerIntent, repeatedPressesAfterASendThatEndedAtOnceSendNothingMore) {
    form_->Text5->setText(QStringLiteral("ダブルクリック"));
    clicks(2);
    EXPECT_EQ(server_.messages().size(), 1) << server_.log().toStdString();

    settle();
    form_->Text5->setText(QStringLiteral("トリプルクリック"));
    clicks(3);
    EXPECT_EQ(server_.messages().size(), 2);

    // Twenty presses of the space bar in 1.2 s: the first sends; those after the settle time
    // meet the question about the same letter, whose default is キャンセル.
    settle();
    form_->Text5->setText(QStringLiteral("スペースの連打"));
    form_->Command1->setFocus();
    platform_.questionAnswers = QList<bool>(20, false);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(form_->windowHandle(), Qt::Key_Space);
        QTest::qWait(60);
    }
    EXPECT_EQ(server_.messages().size(), 3);
    ASSERT_FALSE(platform_.questions.isEmpty());
    for (const TestPlatform::Question& question : platform_.questions)
        EXPECT_EQ(question.text, QStringLiteral("同じメールをもう一度送信しますか？"));
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messages.join('\n').toStdString();

    // A deliberate resend: the question, answered 送信.
    settle();
    platform_.questions.clear();
    platform_.questionAnswers = {true};
    click();
    EXPECT_EQ(platform_.questions.size(), 1);
    EXPECT_EQ(server_.messages().size(), 4);

    // Another letter asks nothing.
    settle();
    platform_.questions.clear();
    form_->Text5->setText(QStringLiteral("別の手紙"));
    click();
    EXPECT_TRUE(platform_.questions.isEmpty());
    EXPECT_EQ(server_.messages().size(), 5);
}

// The box that tells how a send ended is not dismissed by the rest of the click that sent: a
// press on its OK right after it came is dropped; one after the settle time closes it.
TEST_F(OneMailPerIntent, theRestOfTheClickDoesNotDismissTheBoxThatSaysHowTheSendEnded) {
    // Nothing listens there: the send fails at once.
    windows_.reach<Form6>().setCurrentServer(QStringLiteral("127.0.0.1:1"));
    form_->Text5->setText(QStringLiteral("届かない"));
    int pressesBeforeItClosed = 0;
    QElapsedTimer open;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (!open.isValid())
            open.start();
        ++pressesBeforeItClosed;
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    poll.start();
    platform_.realMessageBoxes = true;
    click();
    // The box stayed until the settle time had run out, through every press before it.
    EXPECT_GT(pressesBeforeItClosed, 1);
    EXPECT_GE(open.elapsed(), Platform::kInputSettleTime.count() - 50);
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_TRUE(platform_.messages[0].startsWith(QStringLiteral("エラー\n")));
}

// A terminating signal during a send: before the end of the data it is a キャンセル (the server
// keeps nothing, the draft stays); after it, the server's answer is awaited and an accepted mail
// clears the draft. Either way the program then ends, and nothing is left in Sent/tmp.
class SignalDuringSend : public ::testing::TestWithParam<int> {};

void sendAndSignal(TestPlatform& platform, const mail::MailServer& server, int signal,
                   bool afterEndOfData) {
    WindowSet windows(platform);
    const EndSignals endSignals([&windows] { windows.end(); });
    windows.start();
    Form3& form = *windows.find<Form3>();
    windows.reach<Form6>().setCurrentServer(QString::fromStdString(server.hostAndPort()));
    windows.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
    form.Text1->setText(QStringLiteral("hanako@example.jp"));
    form.Text5->setText(QStringLiteral("シグナル"));
    QTest::qWait(1000); // the draft is on the disk

    // The signal comes once the send has got where the case wants it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool waiting =
            !platform.progressWindows.isEmpty() &&
            platform.progressWindows.last()->views.last().step == QStringLiteral("応答待ち");
        if (afterEndOfData ? waiting : !platform.progressWindows.isEmpty()) {
            poll.stop();
            ::kill(::getpid(), signal);
        }
    });
    poll.start();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_TRUE(windows.ended());
}

TEST_P(SignalDuringSend, beforeTheEndOfDataTakesTheMailBackAndKeepsTheDraft) {
    mail::ServerOptions slow;
    slow.faults = {"--delay", "data=5"};
    mail::MailServer server(slow);
    TestPlatform platform;
    platform.realSender = true;
    QElapsedTimer took;
    took.start();
    sendAndSignal(platform, server, GetParam(), false);
    // The send ended well before the server would have answered DATA.
    EXPECT_LT(took.elapsed(), 1000 + 5000);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(platform.draftsFolder() + QStringLiteral("/draft.json")));
    EXPECT_TRUE(QDir(sentFolder(platform.dataFolder()) + QStringLiteral("/tmp"))
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST(SignalDuringSendAfterTheEndOfData, waitsForTheAnswerAndClearsTheDraftOfAnAcceptedMail) {
    mail::ServerOptions slow;
    slow.faults = {"--delay", "eod=2"};
    mail::MailServer server(slow);
    TestPlatform platform;
    platform.realSender = true;
    sendAndSignal(platform, server, SIGTERM, true);
    EXPECT_EQ(server.messages().size(), 1) << server.log().toStdString();
    EXPECT_FALSE(QFile::exists(platform.draftsFolder() + QStringLiteral("/draft.json")));
    EXPECT_EQ(QDir(sentFolder(platform.dataFolder()) + QStringLiteral("/new"))
                  .entryList(QDir::Files)
                  .size(),
              1);
    EXPECT_TRUE(QDir(sentFolder(platform.dataFolder()) + QStringLiteral("/tmp"))
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalDuringSend, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGHUP ? "SIGHUP"
                                                                       : "SIGINT");
                         });

} // namespace
