#pragma once

#include <QPlainTextEdit>

namespace fumikura {

// The multi-line editor of the body, the reading output and the wizard's main text. The program
// uses it as a plain-text editor with a selection: pasted formatting is dropped on the way in.
class RichTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // The whole content as plain text, lines separated by LF ("\n"). Nothing the user typed is
    // changed: no-break spaces stay no-break spaces.
    QString text() const;

    // Replaces the whole content with `text`. CR LF, a lone CR and LF all end a line.
    void replaceText(const QString& text);

    // The selected text, the empty text when nothing is selected; lines separated by LF. The
    // selection stays readable after the focus has moved elsewhere, such as to a clicked button.
    QString selectedText() const;

    // The size, in points, of the text the editor shows.
    void setFontSize(qreal points);
};

} // namespace fumikura
