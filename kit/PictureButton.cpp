/*
 * Draws a button as a picture on the button colour, inside a two-pixel bevel that reverses while
 * pressed. Entering and leaving set a hover flag that paintEvent reads to lighten the face;
 * paintEvent draws the face clipped inside the bevel, then the bevel, then a focus frame within
 * it.
 */
#include "PictureButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace fumikura {

PictureButton::PictureButton(const QPixmap& face, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), face_(face) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const bool sunken = isDown();

    painter.fillRect(area, palette().button());
    painter.save();
    // The face is made for the screen's scale; on a screen of another (a second monitor) it is
    // stretched or shrunk smoothly rather than pixel by pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Clipped to just inside the two bevel rings, so neither a large face nor the hover tint
    // covers the bevel.
    painter.setClipRect(area.adjusted(2, 2, -2, -2));
    const QSize faceSize = face_.deviceIndependentSize().toSize();
    // Centred by its device-independent size: a 32×32 face on a 40×40 button starts at 4,4, or at
    // 5,5 while pressed.
    QPoint origin((area.width() - faceSize.width()) / 2, (area.height() - faceSize.height()) / 2);
    if (sunken)
        origin += QPoint(1, 1);
    painter.drawPixmap(origin, face_);
    if (hovered_ && isEnabled())
        painter.fillRect(area, QColor(255, 255, 255, 40));
    painter.restore();

    // A two-pixel bevel, light above and left, dark below and right; reversed while pressed.
    const QColor light(255, 255, 255), midLight(223, 223, 223), dark(128, 128, 128),
        shadow(64, 64, 64);
    const QColor outerTopLeft = sunken ? shadow : light, innerTopLeft = sunken ? dark : midLight;
    const QColor outerBottomRight = sunken ? light : shadow,
                 innerBottomRight = sunken ? midLight : dark;
    const int r = area.right(), b = area.bottom();
    // Draws one bevel ring, inset pixels in from the edge; the bottom and right lines come last,
    // so they own the corner pixels they share with the top and left.
    auto edge = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(inset, inset, r - inset, inset);
        painter.drawLine(inset, inset, inset, b - inset);
        painter.setPen(bottomRight);
        painter.drawLine(inset, b - inset, r - inset, b - inset);
        painter.drawLine(r - inset, inset, r - inset, b - inset);
    };
    edge(0, outerTopLeft, outerBottomRight);
    edge(1, innerTopLeft, innerBottomRight);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Four pixels in, clear of both bevel rings.
        option.rect = area.adjusted(4, 4, -4, -4);
        option.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    // The flag only shows at the next paint, so update() asks for one.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace fumikura
