#include "RichTextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace fumikura {
namespace {

// The document separates paragraphs with U+2029 and soft line breaks with U+2028.
QString withLineFeeds(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString RichTextBox::text() const {
    // toPlainText() would turn no-break spaces into spaces; the raw text keeps them.
    return withLineFeeds(document()->toRawText());
}

void RichTextBox::replaceText(const QString& text) {
    // The document would read CR and LF each as a paragraph end, so CR LF is made one LF first.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    setPlainText(lines);
}

QString RichTextBox::selectedText() const {
    return withLineFeeds(textCursor().selectedText());
}

void RichTextBox::setFontSize(qreal points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

} // namespace fumikura
