// From the settings window to a message a real SMTP server received: values saved and used at
// once, the program started again, and a letter sent with an attachment picked in the attachment
// window, read back by an independent reader.

#include "Form3.h"
#include "Form4.h"
#include "Form6.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

TEST(SendEndToEnd, savedSettingsReachTheServerAtOnceAndAfterARestart) {
    mail::MailServer server;
    TestPlatform platform;
    platform.realSender = true;

    {
        WindowSet first(platform);
        first.start();
        Form6& settings = first.show<Form6>();
        settings.Text1->setText(QString::fromStdString(server.hostAndPort()));
        settings.Text2->setText(QStringLiteral("taro@example.jp"));
        QTest::mouseClick(settings.Command1, Qt::LeftButton);
        ASSERT_EQ(first.find<Form6>(), nullptr);

        // The very next send goes to the saved server, from the saved address.
        Form3& main = *first.find<Form3>();
        main.Text1->setText(QStringLiteral("hanako@example.jp"));
        main.Text5->setText(QStringLiteral("テスト"));
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
        ASSERT_EQ(server.messages().size(), 1) << server.log().toStdString();
    }
    platform.notices.clear();

    QTemporaryDir files;
    const QString photo = files.filePath(QStringLiteral("夏の写真.jpg"));
    const std::string photoBytes = "\xFF\xD8\xFF\xE0 not really a picture, but bytes to carry";
    mail::writeBytes(photo, photoBytes);

    WindowSet restarted(platform);
    restarted.start();
    Form3& main = *restarted.find<Form3>();
    main.Text1->setText(QStringLiteral("hanako@example.jp"));
    main.Text5->setText(QStringLiteral("お元気ですか"));
    main.RichTextBox1->replaceText(QStringLiteral("こんにちは。\n写真を送ります。"));
    // The file is picked in the attachment window, through its browse button.
    platform.fileDialogAnswers = {photo};
    Form4& attachment = restarted.show<Form4>();
    QTest::mouseClick(attachment.Command1, Qt::LeftButton);
    ASSERT_EQ(attachment.Text1->text(), photo);
    QTest::mouseClick(main.Command1, Qt::LeftButton);

    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
    EXPECT_TRUE(platform.errors.isEmpty()) << platform.errors.join('\n').toStdString();
    ASSERT_EQ(server.messages().size(), 2) << server.log().toStdString();
    QTemporaryDir saved;
    const QJsonObject received = mail::readMail(server.messages().last(), saved.path());
    EXPECT_EQ(received["subject"].toString(), QStringLiteral("お元気ですか"));
    EXPECT_EQ(received["body"].toString(), QStringLiteral("こんにちは。\r\n写真を送ります。"));
    EXPECT_EQ(received["from"].toArray().at(0)["address"].toString(),
              QStringLiteral("taro@example.jp"));
    EXPECT_EQ(received["to"].toArray().at(0)["address"].toString(),
              QStringLiteral("hanako@example.jp"));
    const QJsonArray attachments = received["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0]["filename"].toString(), QStringLiteral("夏の写真.jpg"));
    EXPECT_TRUE(mail::readBytes(attachments[0]["saved"].toString()) == photoBytes);
    ASSERT_EQ(platform.notices.size(), 1);
    EXPECT_EQ(platform.notices[0].text,
              QStringLiteral("宛先：hanako@example.jp\n添付ファイル：夏の写真.jpg"));
    // The fields stay for another send; the file went with this one and is no longer chosen.
    EXPECT_EQ(main.Text5->text(), QStringLiteral("お元気ですか"));
    EXPECT_EQ(main.attachmentPath(), QString());
    EXPECT_EQ(attachment.Text1->text(), QString());
}

TEST(SendEndToEnd, aDoubleClickOnSendDuringASlowSendGivesOneMessage) {
    mail::ServerOptions slow;
    slow.faults = {"--delay", "eod=1"}; // the server takes a second to accept the message
    mail::MailServer server(slow);
    TestPlatform platform;
    platform.realSender = true;
    WindowSet windows(platform);
    windows.start();
    windows.reach<Form6>().setCurrentServer(QString::fromStdString(server.hostAndPort()));
    windows.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
    Form3& main = *windows.find<Form3>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.Text1->setText(QStringLiteral("hanako@example.jp"));
    main.Text5->setText(QStringLiteral("一通だけ"));

    // The user double-clicks 送信: the second click comes while the first one's send runs, then
    // presses the space bar on it for good measure.
    const QPoint button = main.Command1->geometry().center();
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(windows.busy());
        QTest::mouseDClick(main.windowHandle(), Qt::LeftButton, {}, button);
        main.Command1->setFocus();
        QTest::keyClick(main.windowHandle(), Qt::Key_Space);
    });
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button);
    // Whatever was held back would be delivered now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
    EXPECT_EQ(platform.sentMails().size(), 1);
    EXPECT_EQ(server.messages().size(), 1) << server.log().toStdString();
}

TEST(SendEndToEnd, cancelWhileTheAttachmentGoesLeavesNothingAtTheServer) {
    mail::ServerOptions slow;
    slow.faults = {"--delay", "content=5"}; // the server reads none of the message for 5 s
    mail::MailServer server(slow);
    QTemporaryDir files;
    const QString big = files.filePath(QStringLiteral("big.bin"));
    mail::writeBytes(big, std::string(8 * 1024 * 1024, 'x'));
    TestPlatform platform;
    platform.realSender = true;
    WindowSet windows(platform);
    windows.start();
    windows.reach<Form6>().setCurrentServer(QString::fromStdString(server.hostAndPort()));
    windows.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
    Form3& main = *windows.find<Form3>();
    main.Text1->setText(QStringLiteral("hanako@example.jp"));
    main.Text5->setText(QStringLiteral("大きな添付"));
    main.setAttachmentPath(big);

    // Once the progress window shows the message going out, the user presses キャンセル.
    QTimer watch;
    bool pressed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || platform.progressWindows.isEmpty())
            return;
        const SendProgressView& view = platform.progressWindows.last()->views.last();
        if (view.step == QStringLiteral("送信中")) {
            pressed = true;
            platform.pressCancel();
        }
    });
    watch.start(20);
    QTest::mouseClick(main.Command1, Qt::LeftButton);
    watch.stop();

    EXPECT_TRUE(pressed) << "the progress window never showed the message going out";
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
    ASSERT_EQ(platform.notices.size(), 1);
    EXPECT_EQ(platform.notices[0].title, QStringLiteral("送信を取り消しました"));
    for (int i = 0; i < 100 && server.closedConnections() < 1; ++i)
        QTest::qWait(50);
    EXPECT_TRUE(server.messages().isEmpty()) << server.log().toStdString();
    // Nothing went, so the file stays chosen.
    EXPECT_EQ(main.attachmentPath(), big);
}

} // namespace
