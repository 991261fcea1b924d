#pragma once

#include <QImage>
#include <QLabel>

namespace fumikura {

// A picture control that does not stretch its picture. Given a picture, it takes the picture's
// own size in device-independent pixels (a picture made for a high-density screen carries its
// device pixel ratio), its top-left corner staying where it is; given the empty picture, it shows
// nothing.
class ImageControl : public QLabel {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent);

    void setPicture(QImage picture);
    // The picture shown; the null pixmap when there is none.
    QPixmap picture() const { return pixmap(); }
};

} // namespace fumikura
