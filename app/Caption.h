#pragma once

#include <QLabel>

namespace fumikura {

// A fixed caption in one of the named display fonts. The captions were laid out for Windows fonts,
// whose baseline lies at about 88 % of the em from the top; the Linux fonts that stand in for them
// carry a much taller ascent, which would push the lettering down and out of the caption's box.
// This caption therefore sets its baseline where the Windows font had it, and condenses the
// lettering horizontally when the stand-in font runs wider than the box.
class Caption : public QLabel {
    Q_OBJECT
public:
    Caption(const QString& text, const QFont& font, QWidget* parent);

    // The horizontal stretch (percent) the lettering is drawn with: 100 when it fits the box.
    int stretch() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace fumikura
