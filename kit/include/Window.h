#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace fumikura {

class Caption;
class PictureButton;
class WindowSet;

// What every window of the program shares: one instance kept by the WindowSet, a fixed client
// size, an optional fixed placement, the caption and icon, handlers that run under the default
// handling of unhandled errors, and the close verb behind the frame's close box.
class Window : public QWidget {
    Q_OBJECT
public:
    ~Window() override;

    WindowSet& windows() const { return windows_; }

    // Runs `handler` under the default handling of unhandled errors: a failure stops the handler
    // where it happened, the steps before it stay done, and the user is told what failed in the
    // platform's error message. Nothing runs once the program has been ended.
    void runHandler(const std::function<void()>& handler);

protected:
    // `clientTwips` is the client area's size; `placementTwips`, when given, the screen point of
    // its top-left corner (otherwise the window system places the window).
    Window(WindowSet& windows, QSize clientTwips, std::optional<QPoint> placementTwips,
           Qt::WindowFlags flags = Qt::Window);

    // Connects `signal` of `sender` to `handler`, run through runHandler.
    template <class Sender, class Signal, class Handler>
    void on(Sender* sender, Signal signal, Handler handler) {
        connect(sender, signal, this, [this, handler] { runHandler(handler); });
    }

    // Controls, built in the order that gives their stacking: pictures, then captions, then the
    // controls that take input. Geometry is in twips; the object name is the control's name.
    QLabel* addPicture(const char* name, const QPixmap& picture, QRect geometry);
    Caption* addCaption(const char* name, const QString& caption, QRect geometry, const QFont& font,
                        bool transparent = false);
    QLineEdit* addEdit(const char* name, QRect geometry);
    PictureButton* addPictureButton(const char* name, const QPixmap& face,
                                    const QString& accessibleName, QRect geometry);

    // Sets the order in which the Tab key moves the focus, first to last.
    void setTabOrder(std::initializer_list<QWidget*> order);
    using QWidget::setTabOrder;

    // The frame's close box closes the window with the close verb.
    void closeEvent(QCloseEvent* event) override;

    // A window larger than its screen's free area (the letter wizard at 200 % on a 1440-pixel
    // screen) is shown as large as the area allows, with scroll bars that move its controls; the
    // focus and the mouse wheel scroll it too. A window that fits is shown exactly as laid out.
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitScreen();
    void scrollTo(QPoint offset);
    void ensureVisible(QWidget* widget);

    WindowSet& windows_;
    QSize client_;
    // How far the controls are scrolled up and left, and the bars that scroll them (none while
    // the window fits its screen).
    QPoint scrolled_;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    // The application's focus changes, followed while this is still a Window: QWidget's destructor
    // moves the focus off the controls after this part of the object is gone.
    QMetaObject::Connection followFocus_;
};

} // namespace fumikura
