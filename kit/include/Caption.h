#pragma once

#include <QLabel>

namespace fumikura {

// A fixed caption in one of the named display fonts. The captions were laid out for Windows fonts,
// whose baseline lies at about 88 % of the em from the top; the Linux fonts that stand in for them
// carry a much taller ascent, which would push the lettering down and out of the caption's box.
// This caption therefore sets its baseline where the Windows font had it, and fits the lettering
// into the part of its box that it can be seen in: the box less the controls stacked above it
// and, for a transparent caption, less the drawn part of the pictures beneath it. Where the
// stand-in font runs wider than that part the lettering is condensed; where it runs taller (or
// would have to be condensed beyond legibility) it is drawn smaller. The declared font stays the
// caption's font; only the lettering changes.
class Caption : public QLabel {
    Q_OBJECT
public:
    Caption(const QString& text, const QFont& font, QWidget* parent);

    // The font the lettering is drawn in: the caption's font, condensed and made smaller as far as
    // the free part of the box needs.
    QFont lettering() const;
    // The horizontal stretch (percent) the lettering is drawn with: 100 when it fits the box.
    int stretch() const;
    // The part of the box (in the caption's coordinates) where the lettering is seen: the largest
    // rectangle from the box's top-left corner that nothing above it hides or draws into.
    QRect freeArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QFont font;
        QPointF origin; // the start of the first line's baseline
    };
    Fit fit() const;
};

} // namespace fumikura
