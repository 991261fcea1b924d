#include "Caption.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace fumikura {
namespace {

constexpr qreal kWindowsBaseline = 0.88; // ascent of a Windows Japanese font, in ems
constexpr int kMinimumStretch = 75;

} // namespace

Caption::Caption(const QString& text, const QFont& font, QWidget* parent) : QLabel(text, parent) {
    setFont(font);
}

int Caption::stretch() const {
    qreal widest = 0;
    const QFontMetricsF metrics(font());
    for (const QString& line : text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= width())
        return 100;
    return std::max(kMinimumStretch, static_cast<int>(std::floor(100.0 * width() / widest)));
}

void Caption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont lettering = font();
    lettering.setStretch(stretch());
    painter.setFont(lettering);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const qreal em = QFontInfo(lettering).pixelSize();
    const QStringList lines = text().split(u'\n');
    // The baseline goes where the Windows font had it, unless the lettering would then touch the
    // box's edge: then it moves just enough to keep the ink whole, or is centred when the box is
    // lower than the ink itself.
    const QRectF ink = QFontMetricsF(lettering).tightBoundingRect(lines.first());
    const qreal lowest = -ink.top() + 1, highest = height() - 1 - ink.bottom();
    qreal baseline = lowest <= highest ? std::clamp(em * kWindowsBaseline, lowest, highest)
                                       : (lowest + highest) / 2;
    baseline = std::round(baseline);
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += std::round(em * 1.1);
    }
}

} // namespace fumikura
