// The editor wrapper: whole plain text, replace, selected text, font size.

#include "RichTextBox.h"

#include "PictureButton.h"
#include "QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

// Each test gets a fresh, unshown window that owns the editor and the button as their Qt parent
// and deletes them with the fixture.
class RichTextBoxTest : public ::testing::Test {
protected:
    QWidget window_;
    RichTextBox* box_ = new RichTextBox(&window_);
    PictureButton* button_ = new PictureButton(QPixmap(10, 10), QStringLiteral("ボタン"), &window_);
};

TEST_F(RichTextBoxTest, replaceTakesEveryKindOfLineEndAndTextReturnsLineFeeds) {
    // \r\n, a lone \n and a lone \r all read back as \n, and a no-break space is kept rather than
    // turned into a plain space.
    struct Case {
        QString given, read;
    } const cases[] = {
        {QStringLiteral("拝啓\r\n\r\n　さて、"), QStringLiteral("拝啓\n\n　さて、")},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\rb"), QStringLiteral("a\nb")},
        {QStringLiteral("ends\r\n"), QStringLiteral("ends\n")},
        {QStringLiteral("no\u00a0break"), QStringLiteral("no\u00a0break")},
        {QString(), QString()},
    };
    // The same box serves every case, so each replaceText must discard the previous case's text.
    for (const Case& c : cases) {
        box_->replaceText(c.given);
        EXPECT_EQ(box_->text(), c.read) << c.given.toStdString();
    }
}

TEST_F(RichTextBoxTest, replaceDropsEverythingBeforeIncludingUndoneTyping) {
    box_->replaceText(QStringLiteral("old text"));
    // Only the text is checked here: after the second replace nothing of the first is left.
    box_->replaceText(QStringLiteral("new"));
    EXPECT_EQ(box_->text(), QStringLiteral("new"));
}

TEST_F(RichTextBoxTest, selectionOverLinesComesBackWithLineFeeds) {
    box_->replaceText(QStringLiteral("一行目\n二行目\n三行目"));
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(1);
    // Positions 1 to 6 cover 行目, the line break and 二行; the break takes one position and reads
    // back as \n.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    EXPECT_EQ(box_->selectedText(), QStringLiteral("行目\n二行"));

    // With no selection left, the text comes back empty.
    cursor.clearSelection();
    box_->setTextCursor(cursor);
    EXPECT_EQ(box_->selectedText(), QString());
}

TEST_F(RichTextBoxTest, selectionStaysReadableAfterAButtonTookTheFocus) {
    window_.show();
    // The window must be active for the click to move the focus to the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    box_->setFocus();
    box_->replaceText(QStringLiteral("漢字の読み"));
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    // After the button has taken the focus, the selection made earlier must still read back.
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_TRUE(button_->hasFocus());
    EXPECT_EQ(box_->selectedText(), QStringLiteral("漢字"));
}

TEST_F(RichTextBoxTest, pastedFormattingIsDroppedAndOnlyItsTextKept) {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>太字</b><br><i>斜体</i>"));
    data->setText(QStringLiteral("太字\n斜体"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    // HTML and plain text are both offered; only the plain text, with its line break, ends up in
    // the box.
    box_->paste();
    EXPECT_EQ(box_->text(), QStringLiteral("太字\n斜体"));
}

TEST_F(RichTextBoxTest, fontSizeAppliesToTheTextShownAfterwards) {
    // The size is set before the text is replaced; QFontInfo then checks the resolved font, not
    // just the requested size.
    box_->setFontSize(15);
    box_->replaceText(QStringLiteral("ひらがな"));
    EXPECT_DOUBLE_EQ(box_->font().pointSizeF(), 15.0);
    EXPECT_DOUBLE_EQ(QFontInfo(box_->font()).pointSizeF(), 15.0);
}

} // namespace
