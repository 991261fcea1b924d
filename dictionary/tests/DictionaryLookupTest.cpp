// The dictionary look-up with the real web engine and small web servers on 127.0.0.1 standing for
// the dictionary services (over TLS with a test authority's certificate, through the host-redirect
// seam): the typed word (Command7) and the body's selection (Command8) open the dictionary window
// on the page for exactly that word, in whichever service the user picked; one window at a time;
// a fresh one after "閉じる"; the window's own page when the service cannot be reached or its
// certificate does not verify; pop-ups stay in the window; the window in a program of its own
// (fumikura-dictionary), started at the look-up and ended with the window.

#include "DictionaryAddress.h"
#include "DictionaryProcess.h"
#include "DictionaryServer.h"
#include "Form3.h"
#include "Form7.h"
#include "PictureButton.h"
#include "Processes.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <QtWebEngineWidgets/QWebEngineView>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::DictionaryServer;
using fumikura::testing::processFamily;
using fumikura::testing::processRunning;
using fumikura::testing::TestCertificates;
using fumikura::testing::TestPlatform;

namespace {

// Chromium starts its processes and lays out the page in its own time.
constexpr int kPageTimeout = 30'000;

class DictionaryLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user's folders are the test's own; every template's host goes to the stand-in.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath(QStringLiteral("cache"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
        redirectTo(server_);
        windows_.show<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    }
    void TearDown() override { qunsetenv("FUMIKURA_DICTIONARY_TEST_HOST"); }

    static void redirectTo(const DictionaryServer& server) {
        qputenv("FUMIKURA_DICTIONARY_TEST_HOST", server.host().toLatin1());
    }

    Form3* main() { return windows_.find<Form3>(); }
    Form7* dictionary() { return windows_.find<Form7>(); }

    void lookUp(const QString& word) {
        main()->Text2->setText(word);
        QTest::mouseClick(main()->Command7, Qt::LeftButton);
    }
    // Picks `id` in the window's choice of services, as the user does.
    static void pick(QToolButton* button, const QString& id) {
        QAction* action = button->menu()->findChild<QAction*>(id);
        ASSERT_NE(action, nullptr) << id.toStdString();
        action->trigger();
    }

    // The view is Qt WebEngine's; the test, like the program, does not link Qt WebEngine and
    // reads the view's title and address through its properties.
    static QString title(Form7* form) { return form->WebBrowser1->property("title").toString(); }
    static QUrl url(Form7* form) { return form->WebBrowser1->property("url").toUrl(); }

    // Waits until the dictionary window shows the page for `word`.
    bool showsPageFor(const QString& word) {
        return QTest::qWaitFor(
            [&] { return dictionary() && title(dictionary()) == DictionaryServer::titleFor(word); },
            kPageTimeout);
    }
    // Waits until `server` was asked for `word` in the chosen service, and shows its page.
    bool asked(const DictionaryServer& server, const QString& word) {
        return QTest::qWaitFor(
                   [&] { return QString::fromLatin1(lastTarget(server)) == expectedTarget(word); },
                   kPageTimeout) &&
               showsPageFor(word);
    }
    bool showsOwnPage() {
        return QTest::qWaitFor(
            [&] { return dictionary() && dictionary()->OfflinePage->isVisible(); }, kPageTimeout);
    }

    // Whether the page is drawn: most of the view is the page's green ground.
    static bool pageIsDrawn(Form7* form) {
        const QImage image = form->WebBrowser1->grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                green += image.pixelColor(x, y) == QColor(0, 0xc0, 0);
        return green * 64 > image.width() * image.height() / 2;
    }

    // Saves the dictionary window as `name`.png in $FUMIKURA_TEST_SCREENSHOTS, when it is set
    // (the pictures in docs/ are made this way).
    void screenshot(const char* name) {
        const QString folder = qEnvironmentVariable("FUMIKURA_TEST_SCREENSHOTS");
        if (!folder.isEmpty())
            dictionary()->grab().save(QDir(folder).filePath(QLatin1String(name) + ".png"));
    }

    static QByteArray lastTarget(const DictionaryServer& server) {
        return server.targets().value(server.targets().size() - 1);
    }
    QString expectedTarget(const QString& word) {
        const QUrl address(dictionaryAddress(dictionary()->service(), word));
        return QString::fromLatin1(address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    }

    QTemporaryDir home_;
    DictionaryServer server_{TestCertificates::get().trusted, TestCertificates::get().trustedKey};
    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(DictionaryLookupTest, typedWordIsLookedUpInTheDefaultServiceOverHttps) {
    const QString word = QStringLiteral("春 & 秋 #1 100%");
    lookUp(word);

    ASSERT_NE(dictionary(), nullptr);
    EXPECT_TRUE(dictionary()->isVisible());
    EXPECT_EQ(dictionary()->service().id, defaultDictionaryService().id);
    ASSERT_TRUE(showsPageFor(word)) << title(dictionary()).toStdString();
    EXPECT_EQ(QString::fromLatin1(lastTarget(server_)), expectedTarget(word));
    EXPECT_EQ(url(dictionary()).scheme(), QStringLiteral("https"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageIsDrawn(dictionary()); }, kPageTimeout));
    EXPECT_TRUE(QTest::qWaitForWindowActive(dictionary()));
    screenshot("dictionary-online");
    EXPECT_FALSE(dictionary()->OfflinePage->isVisible());
    EXPECT_EQ(main()->Text2->text(), word);
    // The browser keeps its cache and storage in the user's folders.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QDir(home_.filePath(QStringLiteral("cache/fumikura/dictionary"))).exists();
    }));
    EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("data/fumikura/dictionary"))).exists());
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, everyServiceIsAskedForEveryWordWhole) {
    const QStringList words = {QString(),
                               QStringLiteral(" 春 の 海 "),
                               QStringLiteral("A&B=C"),
                               QStringLiteral("C#"),
                               QStringLiteral("100%"),
                               QStringLiteral("辞書"),
                               QStringLiteral("春の\n海")};
    lookUp(QStringLiteral("始め"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("始め")));
    QString latest = QStringLiteral("始め");
    for (const char* id : {"weblio", "wiktionary", "kotobank"}) {
        pick(dictionary()->ServiceChoice, QLatin1String(id));
        EXPECT_EQ(dictionary()->service().id, QLatin1String(id));
        EXPECT_TRUE(dictionary()->ServiceChoice->text().contains(dictionary()->service().name));
        // Picking a service looks the latest word up in it.
        ASSERT_TRUE(asked(server_, latest)) << lastTarget(server_).data();
        for (const QString& word : words) {
            SCOPED_TRACE(std::string(id) + " " + word.toStdString());
            lookUp(word);
            ASSERT_TRUE(asked(server_, word))
                << title(dictionary()).toStdString() << " " << lastTarget(server_).data();
            latest = word;
        }
    }
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, pickedServiceIsKeptForTheNextWindowAndTheNextRun) {
    lookUp(QStringLiteral("海"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("海")));
    pick(dictionary()->ServiceChoice, QStringLiteral("wiktionary"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("海")));
    QTest::mouseClick(dictionary()->Command1, Qt::LeftButton);
    ASSERT_EQ(dictionary(), nullptr);

    // A new run of the program: a window set of its own reads the user's configuration.
    TestPlatform platform;
    WindowSet windows(platform);
    windows.show<Form3>();
    windows.find<Form3>()->Text2->setText(QStringLiteral("山"));
    QTest::mouseClick(windows.find<Form3>()->Command7, Qt::LeftButton);
    ASSERT_NE(windows.find<Form7>(), nullptr);
    EXPECT_EQ(windows.find<Form7>()->service().id, QStringLiteral("wiktionary"));
    EXPECT_TRUE(
        windows.find<Form7>()->ServiceChoice->text().contains(QStringLiteral("ウィクショナリー")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastTarget(server_).contains("search=%E5%B1%B1"); },
                                kPageTimeout));
    EXPECT_TRUE(platform.errors.isEmpty()) << platform.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, serviceThatDoesNotAnswerGetsTheWindowsOwnPageAndATryAgain) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    qputenv("FUMIKURA_DICTIONARY_TEST_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(closedPort));
    lookUp(QStringLiteral("辞書"));
    ASSERT_TRUE(showsOwnPage());
    const QString text = dictionary()->OfflineText->text();
    EXPECT_TRUE(text.contains(QStringLiteral("コトバンク"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("調べた言葉：辞書"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("再試行"))) << text.toStdString();
    EXPECT_TRUE(dictionary()->RetryButton->isVisible());
    screenshot("dictionary-offline");
    // The other services are offered; the one that failed is not.
    QStringList others;
    for (QAction* action : dictionary()->OtherServiceButton->menu()->actions())
        others.append(action->objectName());
    EXPECT_EQ(others, (QStringList{QStringLiteral("weblio"), QStringLiteral("wiktionary")}));

    // The service is back: 再試行 asks it again for the same word.
    redirectTo(server_);
    QTest::mouseClick(dictionary()->RetryButton, Qt::LeftButton);
    ASSERT_TRUE(showsPageFor(QStringLiteral("辞書")));
    EXPECT_FALSE(dictionary()->OfflinePage->isVisible());
    EXPECT_EQ(dictionary()->service().id, QStringLiteral("kotobank"));

    // Failing again, another service is picked from the window's own page.
    qputenv("FUMIKURA_DICTIONARY_TEST_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(closedPort));
    lookUp(QStringLiteral("川"));
    ASSERT_TRUE(showsOwnPage());
    redirectTo(server_);
    pick(dictionary()->OtherServiceButton, QStringLiteral("weblio"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("川")))
        << title(dictionary()).toStdString() << " " << url(dictionary()).toString().toStdString()
        << " " << server_.targets().join(' ').data();
    EXPECT_EQ(QString::fromLatin1(lastTarget(server_)), QStringLiteral("/content/%E5%B7%9D"));
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, certificateThatDoesNotVerifyIsRefused) {
    DictionaryServer impostor(TestCertificates::get().stranger,
                              TestCertificates::get().strangerKey);
    redirectTo(impostor);
    lookUp(QStringLiteral("海"));
    ASSERT_TRUE(showsOwnPage());
    EXPECT_TRUE(dictionary()->OfflineText->text().contains(QStringLiteral("証明書")))
        << dictionary()->OfflineText->text().toStdString();
    // No request went over the connection: the page of the impostor was never asked for.
    EXPECT_TRUE(impostor.targets().isEmpty());
    EXPECT_NE(title(dictionary()), DictionaryServer::titleFor(QStringLiteral("海")));
}

TEST_F(DictionaryLookupTest, pageThatOpensAWindowStaysInTheDictionaryWindow) {
    lookUp(QStringLiteral("海"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("海")));
    const QWidgetList before = QApplication::topLevelWidgets();
    dictionary()->navigate(QStringLiteral("https://%1/opener").arg(server_.host()));
    ASSERT_TRUE(showsPageFor(QStringLiteral("popup")))
        << title(dictionary()).toStdString() << " " << url(dictionary()).toString().toStdString()
        << " " << server_.targets().join(' ').data();
    EXPECT_EQ(url(dictionary()).path(), QStringLiteral("/search"));
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
}

// The processes below `pid`: Chromium's, under the dictionary program.
QList<qint64> descendants(qint64 pid) {
    return processFamily(pid).mid(1);
}

TEST_F(DictionaryLookupTest, windowInAProgramOfItsOwnComesAndGoesWithIt) {
    platform_.dictionaryProgramPath = QStringLiteral(FUMIKURA_DICTIONARY_PROGRAM);
    main()->RichTextBox1->replaceText(QStringLiteral("まだ送っていない手紙"));
    lookUp(QStringLiteral("海"));
    ASSERT_NE(dictionary(), nullptr);
    ASSERT_NE(dictionary()->process(), nullptr);
    EXPECT_FALSE(dictionary()->isVisible()); // the window is the program's
    const qint64 first = dictionary()->process()->processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastTarget(server_) == "/search?q=%E6%B5%B7"; },
                                kPageTimeout));

    // A further look-up goes to the same program and window.
    lookUp(QStringLiteral("山"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastTarget(server_) == "/search?q=%E5%B1%B1"; },
                                kPageTimeout));
    EXPECT_EQ(dictionary()->process()->processId(), first);
    // The browser is not in this process.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6WebEngineCore"));

    // Closing the window ends the program and every process of its browser.
    const QList<qint64> family = descendants(first) << first;
    EXPECT_GT(family.size(), 1);
    windows_.close<Form7>();
    EXPECT_EQ(dictionary(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::none_of(family.begin(), family.end(), processRunning); }, kPageTimeout));

    // The program ending by itself (its window closed, or its browser crashed) closes the
    // stand-in; the unsent letter stays, and the next look-up starts the program afresh.
    lookUp(QStringLiteral("川"));
    ASSERT_NE(dictionary(), nullptr);
    const qint64 second = dictionary()->process()->processId();
    EXPECT_NE(second, first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastTarget(server_) == "/search?q=%E5%B7%9D"; },
                                kPageTimeout));
    ::kill(pid_t(second), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dictionary() == nullptr; }, kPageTimeout));
    EXPECT_EQ(main()->RichTextBox1->text(), QStringLiteral("まだ送っていない手紙"));
    lookUp(QStringLiteral("空"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastTarget(server_) == "/search?q=%E7%A9%BA"; },
                                kPageTimeout));
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, selectionOfTwoLinesIsLookedUpAndTheTypedWordIsNot) {
    main()->Text2->setText(QStringLiteral("入力"));
    main()->RichTextBox1->replaceText(QStringLiteral("前の行\n次の行"));
    QTextCursor cursor = main()->RichTextBox1->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    main()->RichTextBox1->setTextCursor(cursor);
    QTest::mouseClick(main()->Command8, Qt::LeftButton);

    EXPECT_TRUE(showsPageFor(QStringLiteral("の行\n次の"))) << title(dictionary()).toStdString();
    EXPECT_EQ(main()->RichTextBox1->selectedText(), QStringLiteral("の行\n次の"));
    EXPECT_EQ(main()->Text2->text(), QStringLiteral("入力"));
}

TEST_F(DictionaryLookupTest, secondLookUpReusesTheWindowAndOneAfterCloseMakesANewOne) {
    lookUp(QStringLiteral("海"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("海")));
    const QPointer<Form7> first = dictionary();
    const QPointer<QWidget> firstView(first->WebBrowser1);

    lookUp(QStringLiteral("山"));
    ASSERT_TRUE(showsPageFor(QStringLiteral("山")));
    EXPECT_EQ(dictionary(), first.data());
    EXPECT_EQ(static_cast<QWidget*>(first->WebBrowser1), firstView.data());
    EXPECT_EQ(QApplication::topLevelWidgets().count(first.data()), 1);

    // "閉じる" discards the window with its browser and page.
    QTest::mouseClick(first->Command1, Qt::LeftButton);
    EXPECT_EQ(dictionary(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && firstView.isNull(); }));

    lookUp(QStringLiteral("川"));
    ASSERT_NE(dictionary(), nullptr);
    ASSERT_TRUE(showsPageFor(QStringLiteral("川")));
    EXPECT_TRUE(dictionary()->isVisible());

    // The frame's close box is the same close.
    dictionary()->close();
    EXPECT_EQ(dictionary(), nullptr);
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join(u'\n').toStdString();
}

TEST_F(DictionaryLookupTest, windowHasItsLayoutAndCloseButton) {
    QTest::mouseClick(main()->Command7, Qt::LeftButton);
    Form7* form = dictionary();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(666, 556));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Fumikura"));
    EXPECT_TRUE(form->WebBrowser1->inherits("QWebEngineView"));
    EXPECT_EQ(form->WebBrowser1->geometry(), QRect(16, 72, 633, 473));
    EXPECT_EQ(form->Command1->geometry(), QRect(496, 8, 89, 57));
    EXPECT_EQ(form->Command1->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(form->Command1->font().family(), QStringLiteral("HG創英角ﾎﾟｯﾌﾟ体"));
    EXPECT_DOUBLE_EQ(form->Command1->font().pointSizeF(), 20.25);
    // The choice of service sits in free space: it covers neither the browser nor 閉じる.
    EXPECT_FALSE(form->ServiceChoice->geometry().intersects(form->WebBrowser1->geometry()));
    EXPECT_FALSE(form->ServiceChoice->geometry().intersects(form->Command1->geometry()));
}

} // namespace
