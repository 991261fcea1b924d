// The dictionary look-up with the real web engine and a small HTTP server on 127.0.0.1 standing
// for the dictionary service: the typed word (Command7) and the body's selection (Command8) open
// the dictionary window on the page for exactly that word; one window at a time; a fresh one
// after "閉じる".

#include "DictionaryAddress.h"
#include "DictionaryServer.h"
#include "Form3.h"
#include "Form7.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <QtWebEngineWidgets/QWebEngineView>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::DictionaryServer;
using fumikura::testing::TestPlatform;

namespace {

// Chromium starts its processes and lays out the page in its own time.
constexpr int kPageTimeout = 30'000;

class DictionaryLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every template's host goes to the stand-in; this one answers the program's first
        // address form, over plain HTTP, chosen as the user would.
        qputenv("FUMIKURA_DICTIONARY_TEST_HOST", server_.host().toLatin1());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        saveDictionaryChoice(Form7::configFolder(),
                             *findDictionaryService(QStringLiteral("infoseek")));
        windows_.show<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    }
    Form3* main() { return windows_.find<Form3>(); }
    Form7* dictionary() { return windows_.find<Form7>(); }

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

    // Whether the page is drawn: most of the view is the page's green ground.
    static bool pageIsDrawn(Form7* form) {
        const QImage image = form->WebBrowser1->grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                green += image.pixelColor(x, y) == QColor(0, 0xc0, 0);
        return green * 64 > image.width() * image.height() / 2;
    }

    QByteArray lastTarget() const { return server_.targets().value(server_.targets().size() - 1); }

    DictionaryServer server_;
    QTemporaryDir config_;
    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(DictionaryLookupTest, typedWordIsLookedUpInTheDictionaryWindow) {
    const QString word = QStringLiteral("春 & 秋 #1 100%");
    main()->Text2->setText(word);
    QTest::mouseClick(main()->Command7, Qt::LeftButton);

    ASSERT_NE(dictionary(), nullptr);
    EXPECT_TRUE(dictionary()->isVisible());
    ASSERT_TRUE(showsPageFor(word)) << title(dictionary()).toStdString();
    // The service was asked for the word, whole, in the address's fixed form.
    const QUrl address = redirectedForTests(QUrl(dictionaryAddress(dictionary()->service(), word)));
    EXPECT_EQ(lastTarget(), address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    EXPECT_EQ(url(dictionary()), address);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageIsDrawn(dictionary()); }, kPageTimeout));
    EXPECT_TRUE(QTest::qWaitForWindowActive(dictionary()));
    EXPECT_EQ(main()->Text2->text(), word);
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

TEST_F(DictionaryLookupTest, emptyWordStillNavigates) {
    QTest::mouseClick(main()->Command7, Qt::LeftButton);
    ASSERT_TRUE(showsPageFor(QString())) << title(dictionary()).toStdString();
    EXPECT_EQ(lastTarget(), QByteArray("/Kokugo?pg=result_k.html&qt=&sm=1&col=KO"));
}

TEST_F(DictionaryLookupTest, secondLookUpReusesTheWindowAndOneAfterCloseMakesANewOne) {
    main()->Text2->setText(QStringLiteral("海"));
    QTest::mouseClick(main()->Command7, Qt::LeftButton);
    ASSERT_TRUE(showsPageFor(QStringLiteral("海")));
    const QPointer<Form7> first = dictionary();
    const QPointer<QWidget> firstView(first->WebBrowser1);

    main()->Text2->setText(QStringLiteral("山"));
    QTest::mouseClick(main()->Command7, Qt::LeftButton);
    ASSERT_TRUE(showsPageFor(QStringLiteral("山")));
    EXPECT_EQ(dictionary(), first.data());
    EXPECT_EQ(static_cast<QWidget*>(first->WebBrowser1), firstView.data());
    EXPECT_EQ(QApplication::topLevelWidgets().count(first.data()), 1);

    // "閉じる" discards the window with its browser and page.
    QTest::mouseClick(first->Command1, Qt::LeftButton);
    EXPECT_EQ(dictionary(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && firstView.isNull(); }));

    main()->Text2->setText(QStringLiteral("川"));
    QTest::mouseClick(main()->Command7, Qt::LeftButton);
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
}

} // namespace
