#include "Caption.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace fumikura {
namespace {

constexpr qreal kWindowsBaseline = 0.88; // ascent of a Windows Japanese font, in ems
constexpr qreal kLineSpacing = 1.1;      // from one baseline to the next, in ems
constexpr int kMinimumStretch = 75;      // narrower lettering is drawn smaller instead
constexpr int kSmallestPixels = 6;

// The part of `area` (in the picture's coordinates) where `picture` has drawn something. The
// windows show their pictures from the label's top-left corner.
QRect drawnPart(const QLabel* picture, const QRect& area) {
    const QPixmap pixmap = picture->pixmap();
    if (pixmap.isNull() || !pixmap.hasAlphaChannel())
        return area; // an opaque picture is drawn all over
    const QImage image = pixmap.toImage();
    const qreal ratio = pixmap.devicePixelRatio();
    const QRect pixels =
        QRect(QPoint(std::floor(area.left() * ratio), std::floor(area.top() * ratio)),
              QPoint(std::ceil((area.right() + 1) * ratio) - 1,
                     std::ceil((area.bottom() + 1) * ratio) - 1))
            .intersected(image.rect());
    QRect drawn;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                drawn |=
                    QRect(QPoint(std::floor(x / ratio), std::floor(y / ratio)),
                          QPoint(std::ceil((x + 1) / ratio) - 1, std::ceil((y + 1) / ratio) - 1));
    return drawn.intersected(area);
}

// The ink of `lines` drawn in `font` from a first baseline at 0, 0.
QRectF inkOf(const QStringList& lines, const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal step = std::round(QFontInfo(font).pixelSize() * kLineSpacing);
    QRectF ink;
    for (qsizetype i = 0; i < lines.size(); ++i)
        ink |= metrics.tightBoundingRect(lines[i]).translated(0, i * step);
    return ink;
}

} // namespace

Caption::Caption(const QString& text, const QFont& font, QWidget* parent) : QLabel(text, parent) {
    setFont(font);
}

QFont Caption::lettering() const {
    return fit().font;
}

int Caption::stretch() const {
    const int stretch = lettering().stretch();
    return stretch == QFont::AnyStretch ? 100 : stretch;
}

QRect Caption::freeArea() const {
    const QWidget* parent = parentWidget();
    if (!parent)
        return rect();
    // What hides part of the box, in the caption's coordinates: the controls stacked above it
    // (hidden ones too, so that the lettering stays the same as they come and go), and where the
    // caption does not paint the window's colour over them, the drawn parts of the pictures
    // beneath.
    QList<QRect> hidden;
    const QObjectList stack = parent->children();
    const qsizetype own = stack.indexOf(this);
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(stack[i]);
        if (!sibling || i == own || sibling->isWindow())
            continue;
        const QRect area = sibling->geometry().translated(-pos()).intersected(rect());
        if (area.isEmpty())
            continue;
        if (i > own) {
            hidden.append(area);
        } else if (const auto* picture = qobject_cast<const QLabel*>(sibling);
                   picture && !autoFillBackground()) {
            const QPoint offset = pos() - picture->pos();
            const QRect drawn = drawnPart(picture, area.translated(offset));
            if (!drawn.isEmpty())
                hidden.append(drawn.translated(-offset));
        }
    }
    if (hidden.isEmpty())
        return rect();

    // The largest rectangle of the box that meets nothing hidden; its sides lie on the box's or on
    // those of the hidden parts.
    QList<int> lefts = {0}, tops = {0}, rights = {width()}, bottoms = {height()};
    for (const QRect& h : hidden) {
        lefts.append(h.right() + 1);
        tops.append(h.bottom() + 1);
        rights.append(h.left());
        bottoms.append(h.top());
    }
    QRect best;
    for (int left : lefts)
        for (int top : tops)
            for (int right : rights)
                for (int bottom : bottoms) {
                    const QRect candidate(QPoint(left, top), QPoint(right - 1, bottom - 1));
                    if (candidate.isEmpty() ||
                        qint64(candidate.width()) * candidate.height() <=
                            qint64(best.width()) * best.height() ||
                        std::any_of(hidden.begin(), hidden.end(),
                                    [&](const QRect& h) { return h.intersects(candidate); }))
                        continue;
                    best = candidate;
                }
    return best.isEmpty() ? rect() : best;
}

Caption::Fit Caption::fit() const {
    const QRect free = freeArea();
    // One clean pixel on every side keeps the ink whole and off whatever lies next to it.
    const QRectF room = QRectF(free).adjusted(1, 1, -1, -1);
    const QStringList lines = text().split(u'\n');
    const int declared = QFontInfo(font()).pixelSize();
    Fit fit{font(), {}};
    for (int pixels = declared; pixels >= kSmallestPixels; --pixels) {
        if (pixels < declared)
            fit.font.setPixelSize(pixels);
        // The lettering starts at the free part's left edge, or just right of it where a glyph
        // reaches left of its origin.
        auto originFor = [&](const QRectF& ink) {
            return std::max<qreal>(free.left(), std::round(room.left() - ink.left()));
        };
        auto fitsAcross = [&](const QRectF& ink) {
            return originFor(ink) + ink.right() <= room.right();
        };
        int stretch = 100;
        fit.font.setStretch(stretch);
        QRectF ink = inkOf(lines, fit.font);
        if (!fitsAcross(ink)) {
            stretch =
                std::min(99, static_cast<int>(std::floor(100.0 * room.width() / ink.width())));
            for (; stretch >= kMinimumStretch; --stretch) {
                fit.font.setStretch(stretch);
                ink = inkOf(lines, fit.font);
                if (fitsAcross(ink))
                    break;
            }
        }
        // The baseline goes where the Windows font had it, unless the ink would then leave the
        // free part: then it moves just enough to keep the ink inside.
        const qreal em = QFontInfo(fit.font).pixelSize();
        const qreal lowest = room.top() - ink.top(), highest = room.bottom() - ink.bottom();
        const bool fits = stretch >= kMinimumStretch && lowest <= highest;
        if (fits || pixels == kSmallestPixels) {
            const qreal baseline =
                std::round(fits ? std::clamp(free.top() + em * kWindowsBaseline, lowest, highest)
                                : (lowest + highest) / 2);
            fit.origin = QPointF(originFor(ink), baseline);
            break;
        }
    }
    return fit;
}

void Caption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Fit lettering = fit();
    painter.setFont(lettering.font);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const qreal step = std::round(QFontInfo(lettering.font).pixelSize() * kLineSpacing);
    QPointF origin = lettering.origin;
    for (const QString& line : text().split(u'\n')) {
        painter.drawText(origin, line);
        origin.ry() += step;
    }
}

} // namespace fumikura
