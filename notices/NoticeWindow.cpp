#include "NoticeWindow.h"

#include "Look.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace fumikura {

namespace {

constexpr int kMargin = 12; // pixels between the notice and the edges it sits in
constexpr int kWidth = 320;

} // namespace

NoticeWindow::NoticeWindow(const QString& title, const QString& text)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("NoticeWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(kCaption);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 240));
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(colours);

    titleLabel = new QLabel(title, this);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    textLabel = new QLabel(text, this);
    textLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);
    setFixedWidth(kWidth);
    setFixedHeight(heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height());

    closeTimer = new QTimer(this);
    closeTimer->setSingleShot(true);
    closeTimer->setInterval(kShownFor);
    connect(closeTimer, &QTimer::timeout, this, &QWidget::close);
}

QWidget* NoticeWindow::anchor() const {
    // Where the user is looking: the active window. Without a window manager nothing may be
    // active; the program's largest window on the screen (the main window) is then the place.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this)
        return active;
    QWidget* largest = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized() ||
            window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
            qobject_cast<NoticeWindow*>(window) != nullptr)
            continue;
        const QScreen* on = window->screen();
        if (on == nullptr || !on->geometry().intersects(window->frameGeometry()))
            continue; // not on a screen
        const QSize size = window->size();
        if (largest == nullptr ||
            size.width() * size.height() > largest->width() * largest->height())
            largest = window;
    }
    return largest;
}

void NoticeWindow::place() {
    const QWidget* over = anchor();
    const QRect area = over ? over->geometry() : screen()->availableGeometry();
    move(area.right() + 1 - width() - kMargin, area.bottom() + 1 - height() - kMargin);
}

void NoticeWindow::showEvent(QShowEvent* event) {
    place();
    // A notice given while the program's window is still being made (a draft restored as the
    // main window loads) finds no window yet: it moves over the window that the same turn of the
    // event loop shows.
    if (anchor() == nullptr)
        QTimer::singleShot(0, this, [this] { place(); });
    closeTimer->start();
    QFrame::showEvent(event);
}

void NoticeWindow::mousePressEvent(QMouseEvent*) {
    close();
}

} // namespace fumikura
