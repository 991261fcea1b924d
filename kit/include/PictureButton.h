#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace fumikura {

// A command button whose face is a picture and which has no caption text: the picture is drawn at
// its own size, centred on the button and cut off by the button's edges, inside a raised bevel
// that sinks while the button is pressed. The accessible name says what the button does, for
// screen readers and tooltips.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QPixmap& face, const QString& accessibleName, QWidget* parent);

    const QPixmap& face() const { return face_; }
    QSize sizeHint() const override { return face_.deviceIndependentSize().toSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap face_;
    bool hovered_ = false;
};

} // namespace fumikura
