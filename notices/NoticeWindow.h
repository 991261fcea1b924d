#pragma once

#include <QFrame>
#include <chrono>

class QLabel;
class QTimer;

namespace fumikura {

// A notice of the program's own, for a desktop without a notification service: a small frameless
// window at the bottom right of the active window (without a window manager nothing may be
// active: of the program's largest window on the screen, the main window; of the screen when the
// program shows none) that
// shows a title and a text and closes itself after kShownFor. It never takes the focus, so typing
// goes on where it was; a click on it closes it at once. It deletes itself when closed.
class NoticeWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShownFor{5000};

    NoticeWindow(const QString& title, const QString& text);

    QLabel* titleLabel;
    QLabel* textLabel;
    QTimer* closeTimer; // closes the window kShownFor after it was shown

protected:
    void showEvent(QShowEvent* event) override;
    // The window the notice is shown over, or nullptr for the screen.
    QWidget* anchor() const;
    // Puts the notice in the bottom right corner of anchor(), or of the screen's free area.
    void place();
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace fumikura
