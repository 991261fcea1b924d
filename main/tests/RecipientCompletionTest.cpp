// What a send keeps, seen from the main window with the real sending component and a real SMTP
// server: the copy in the Maildir, and the recipients offered again in the recipient box, also
// after a restart.

#include "Form3.h"
#include "Form6.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "WindowSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>

using namespace fumikura;
using fumikura::testing::TestPlatform;
namespace mail = fumikura::smtp::test;

namespace {

void setUpAccount(WindowSet& windows, const mail::MailServer& server) {
    windows.reach<Form6>().setCurrentServer(QString::fromStdString(server.hostAndPort()));
    windows.reach<Form6>().setCurrentAddress(QStringLiteral("taro@example.jp"));
}

void send(Form3& main, const QString& recipient) {
    main.Text1->setText(recipient);
    main.Text5->setText(QStringLiteral("お元気ですか"));
    QTest::mouseClick(main.Command1, Qt::LeftButton);
}

QCompleter& completerOf(Form3& main) {
    QCompleter* completer = main.Text1->findChild<QCompleter*>();
    if (completer == nullptr)
        throw std::runtime_error("the recipient box has no completer");
    return *completer;
}

// Types `keys` at the end of the recipient box as the user would, and returns what the popup
// offers, top to bottom (nothing when it is hidden).
QStringList offered(Form3& main, const QString& text, const QString& keys) {
    main.Text1->setText(text);
    main.Text1->setFocus();
    main.Text1->end(false);
    bool ascii = true;
    for (const QChar c : keys)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(main.Text1, keys);
    } else {
        // Japanese comes from the input method, as a committed text.
        QInputMethodEvent commit;
        commit.setCommitString(keys);
        QCoreApplication::sendEvent(main.Text1, &commit);
    }
    QCompleter& completer = completerOf(main);
    QStringList entries;
    if (!completer.popup()->isVisible())
        return entries;
    for (int row = 0; row < completer.completionCount(); ++row) {
        completer.setCurrentRow(row);
        entries.append(completer.currentCompletion());
    }
    return entries;
}

TEST(RecipientCompletion, offersTheRecipientsOfEarlierSendsAlsoAfterARestart) {
    mail::MailServer server;
    TestPlatform platform;
    platform.realSender = true;
    const QString hanako = QStringLiteral("山田花子 <hanako@example.jp>");
    {
        WindowSet first(platform);
        first.start();
        setUpAccount(first, server);
        Form3& main = *first.find<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        send(main, QStringLiteral("jiro@example.jp"));
        send(main, hanako + QStringLiteral(", Hanabi <hanabi@example.jp>"));
        ASSERT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
        ASSERT_EQ(server.messages().size(), 2) << server.log().toStdString();
        // The name went into To as the user wrote it.
        const QJsonArray to = mail::readMail(server.messages()[1])["to"].toArray();
        EXPECT_EQ(to[0]["name"].toString(), QStringLiteral("山田花子"));
        // Offered at once in the same window, most recent first.
        EXPECT_EQ(offered(main, {}, QStringLiteral("hana")),
                  (QStringList{hanako, QStringLiteral("Hanabi <hanabi@example.jp>")}));
    }

    // Each sent message is in the Maildir, as the server got it.
    const QString maildir = sentFolder(platform.dataFolder());
    const QStringList kept = QDir(maildir + "/new").entryList(QDir::Files, QDir::Time);
    ASSERT_EQ(kept.size(), 2);
    std::set<std::string> copies, received;
    for (const QString& name : kept)
        copies.insert(mail::readBytes(maildir + "/new/" + name));
    for (const QString& path : server.messages())
        received.insert(mail::readBytes(path));
    EXPECT_TRUE(copies == received);

    WindowSet restarted(platform);
    restarted.start();
    Form3& main = *restarted.find<Form3>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The start of an address or of a name, any letter case, or a part of either.
    EXPECT_EQ(offered(main, {}, QStringLiteral("HANAKO")), QStringList{hanako});
    EXPECT_EQ(offered(main, {}, QStringLiteral("山田")), QStringList{hanako});
    EXPECT_EQ(offered(main, {}, QStringLiteral("example")),
              (QStringList{hanako, QStringLiteral("Hanabi <hanabi@example.jp>"),
                           QStringLiteral("jiro@example.jp")}));
    EXPECT_EQ(offered(main, {}, QStringLiteral("nobody")), QStringList());

    // With recipients before it, only the one being typed is completed, and replaced.
    EXPECT_EQ(offered(main, QStringLiteral("jiro@example.jp, "), QStringLiteral("hanak")),
              QStringList{hanako});
    QCompleter& completer = completerOf(main);
    completer.popup()->setCurrentIndex(completer.completionModel()->index(0, 0));
    QTest::keyClick(completer.popup(), Qt::Key_Return);
    EXPECT_EQ(main.Text1->text(), QStringLiteral("jiro@example.jp, ") + hanako);
    EXPECT_FALSE(completer.popup()->isVisible());
}

// The list never eats the user's next click: a remembered address pasted whole opens none, and a
// click outside an open list closes it and lands where it was aimed, so that the subject typed next
// goes into 件名, not into 宛先.
TEST(RecipientCompletion, theListNeverTakesTheNextClick) {
    TestPlatform platform;
    ASSERT_TRUE(QDir().mkpath(platform.dataFolder()));
    mail::writeBytes(recentAddressFile(platform.dataFolder()),
                     "hanako@example.jp\n\"Yamada, Taro\" <taro@example.jp>\n");
    WindowSet windows(platform);
    windows.start();
    Form3& main = *windows.find<Form3>();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QCompleter& completer = completerOf(main);

    // Pasted whole: nothing to complete, no list.
    QGuiApplication::clipboard()->setText(QStringLiteral("hanako@example.jp"));
    main.Text1->clear();
    main.Text1->setFocus();
    QTest::keyClick(main.Text1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(main.Text1->text(), QStringLiteral("hanako@example.jp"));
    EXPECT_FALSE(completer.popup()->isVisible());

    // Typed in part: the list is open; a click on 件名 closes it and puts the cursor there.
    ASSERT_EQ(offered(main, {}, QStringLiteral("hana")),
              QStringList{QStringLiteral("hanako@example.jp")});
    ASSERT_TRUE(completer.popup()->isVisible());
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                      main.Text5->mapTo(&main, main.Text5->rect().center()));
    QTRY_VERIFY(!completer.popup()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), main.Text5);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(main.Text5->text(), QStringLiteral("abc"));
    EXPECT_EQ(main.Text1->text(), QStringLiteral("hana"));

    // A comma inside a quoted name parts nothing: the whole recipient is the one completed.
    EXPECT_EQ(offered(main, QStringLiteral("\"Yamada, "), QStringLiteral("T")),
              QStringList{QStringLiteral("\"Yamada, Taro\" <taro@example.jp>")});
}

TEST(RecipientCompletion, aCopyThatCannotBeKeptIsToldButTheSendStands) {
    mail::MailServer server;
    TestPlatform platform;
    platform.realSender = true;
    // Something other than a folder where the Maildir's folder should be.
    ASSERT_TRUE(QDir().mkpath(platform.dataFolder()));
    mail::writeBytes(platform.dataFolder() + "/Mail", "not a folder");
    QTemporaryDir files;
    const QString attached = files.filePath(QStringLiteral("memo.txt"));
    mail::writeBytes(attached, "memo\n");

    WindowSet windows(platform);
    windows.start();
    setUpAccount(windows, server);
    Form3& main = *windows.find<Form3>();
    main.setAttachmentPath(attached);
    send(main, QStringLiteral("hanako@example.jp"));

    // The send stands: the notice says it went, and the file is no longer chosen.
    EXPECT_EQ(server.messages().size(), 1);
    ASSERT_EQ(platform.notices.size(), 1);
    EXPECT_TRUE(platform.notices[0].text.contains(QStringLiteral("hanako@example.jp")));
    EXPECT_EQ(main.attachmentPath(), QString());
    // What could not be kept is told after the send's handler has returned, over the window.
    EXPECT_TRUE(platform.messages.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.messages.size(), 1);
    const QString& told = platform.messages[0];
    EXPECT_TRUE(told.startsWith(QStringLiteral("メールは送信しましたが、その控えを保存できません")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(platform.dataFolder() + "/Mail")) << told.toStdString();
    // The recipient is remembered all the same.
    EXPECT_EQ(offered(main, {}, QStringLiteral("hana")),
              QStringList{QStringLiteral("hanako@example.jp")});
}

} // namespace
