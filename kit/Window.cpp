#include "Window.h"

#include "Caption.h"
#include "ErrorTraps.h"
#include "Look.h"
#include "PictureButton.h"
#include "Platform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

namespace fumikura {

Window::Window(WindowSet& windows, QSize clientTwips, std::optional<QPoint> placementTwips,
               Qt::WindowFlags flags)
    : QWidget(nullptr, flags), windows_(windows) {
    setWindowTitle(kCaption);
    setWindowIcon(artworkIcon(QStringLiteral("icon")));
    client_ = QSize(twips(clientTwips.width()), twips(clientTwips.height()));
    if (placementTwips)
        setGeometry(QRect(QPoint(twips(placementTwips->x()), twips(placementTwips->y())), client_));
    // No window re-arranges its controls, so none can be resized.
    setFixedSize(client_);
    // In a window cut to its screen, the focus brings the control that takes it into view.
    followFocus_ = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { ensureVisible(now); });
}

Window::~Window() {
    disconnect(followFocus_);
}

void Window::runHandler(const std::function<void()>& handler) {
    if (windows_.ended())
        return;
    if (windows_.busy()) {
        // Handlers run one at a time: this one waits for the blocking call in progress.
        windows_.defer([self = QPointer<Window>(this), handler] {
            if (self)
                self->runHandler(handler);
        });
        return;
    }
    try {
        handler();
    } catch (...) {
        windows_.platform().showError(this, describeFailure(std::current_exception()));
    }
}

QLabel* Window::addPicture(const char* name, const QPixmap& picture, QRect geometry) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(picture);
    return label;
}

Caption* Window::addCaption(const char* name, const QString& caption, QRect geometry,
                            const QFont& font, bool transparent) {
    auto* label = new Caption(caption, font, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // An opaque caption paints the window's colour over whatever lies beneath it.
    label->setAutoFillBackground(!transparent);
    return label;
}

QLineEdit* Window::addEdit(const char* name, QRect geometry) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

PictureButton* Window::addPictureButton(const char* name, const QPixmap& face,
                                        const QString& accessibleName, QRect geometry) {
    auto* button = new PictureButton(face, accessibleName, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

void Window::setTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void Window::closeEvent(QCloseEvent* event) {
    // While a blocking call runs the windows take no input, the frame's close box included: the
    // window that waits for the call answers instead.
    if (windows_.busy()) {
        event->ignore();
        windows_.answerBusyInput();
        return;
    }
    event->accept();
    windows_.close(*this);
}

void Window::showEvent(QShowEvent* event) {
    fitScreen();
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &Window::fitScreen, Qt::UniqueConnection);
    QWidget::showEvent(event);
}

void Window::fitScreen() {
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    // The frame the window system puts around the window: known once it has been shown, a title
    // bar's height before that.
    const QRect outer = frameGeometry(), inner = geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint))
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize room = available.size().shrunkBy(frame);

    // Which bars are needed: one bar takes room from the other direction.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needVertical = client_.height() > room.height();
    bool needHorizontal = client_.width() > room.width();
    needHorizontal = needHorizontal || (needVertical && client_.width() + bar > room.width());
    needVertical = needVertical || (needHorizontal && client_.height() + bar > room.height());
    const QSize view(needHorizontal ? room.width() - (needVertical ? bar : 0) : client_.width(),
                     needVertical ? room.height() - (needHorizontal ? bar : 0) : client_.height());

    auto makeBar = [&](QScrollBar*& scrollBar, bool needed, Qt::Orientation orientation) {
        if (!needed) {
            delete scrollBar;
            scrollBar = nullptr;
            return;
        }
        if (!scrollBar) {
            scrollBar = new QScrollBar(orientation, this);
            scrollBar->setObjectName(orientation == Qt::Vertical ? QStringLiteral("VScroll")
                                                                 : QStringLiteral("HScroll"));
            scrollBar->setFocusPolicy(Qt::NoFocus);
            connect(scrollBar, &QScrollBar::valueChanged, this, [this] {
                scrollTo(QPoint(horizontal_ ? horizontal_->value() : 0,
                                vertical_ ? vertical_->value() : 0));
            });
        }
        const bool vertical = orientation == Qt::Vertical;
        const int length = vertical ? view.height() : view.width();
        scrollBar->setRange(0, (vertical ? client_.height() : client_.width()) - length);
        scrollBar->setPageStep(length);
        scrollBar->setSingleStep(20);
        scrollBar->setGeometry(vertical ? QRect(view.width(), 0, bar, view.height())
                                        : QRect(0, view.height(), view.width(), bar));
        scrollBar->raise();
        scrollBar->show();
    };
    makeBar(vertical_, needVertical, Qt::Vertical);
    makeBar(horizontal_, needHorizontal, Qt::Horizontal);
    scrollTo(QPoint(horizontal_ ? horizontal_->value() : 0, vertical_ ? vertical_->value() : 0));

    const QSize size = view + QSize(needVertical ? bar : 0, needHorizontal ? bar : 0);
    setFixedSize(size);
    // A window placed where it would reach past the right or lower end of the free area is moved
    // back into it, and a window cut to the free area is placed within it; a window that fits
    // where it is placed stays there, whatever the window system then does with it. (The
    // placement is that of the client area.)
    if (testAttribute(Qt::WA_Moved)) {
        const QRect inside = available.marginsRemoved(frame);
        const QPoint placed = geometry().topLeft();
        QPoint at(std::min(placed.x(), inside.right() + 1 - size.width()),
                  std::min(placed.y(), inside.bottom() + 1 - size.height()));
        if (size != client_)
            at = QPoint(std::max(at.x(), inside.left()), std::max(at.y(), inside.top()));
        if (at != placed)
            setGeometry(QRect(at, size));
    }
}

void Window::scrollTo(QPoint offset) {
    const QPoint delta = scrolled_ - offset;
    if (delta.isNull())
        return;
    scrolled_ = offset;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != vertical_ && child != horizontal_ && !child->isWindow())
            child->move(child->pos() + delta);
    }
}

void Window::ensureVisible(QWidget* widget) {
    if (!widget || (!vertical_ && !horizontal_) || widget->window() != this ||
        widget == vertical_ || widget == horizontal_)
        return;
    const QRect view(QPoint(0, 0), QSize(vertical_ ? vertical_->x() : width(),
                                         horizontal_ ? horizontal_->y() : height()));
    const QRect area(widget->mapTo(this, QPoint(0, 0)), widget->size());
    auto follow = [](QScrollBar* bar, int start, int end, int viewEnd) {
        if (!bar)
            return;
        if (end > viewEnd)
            bar->setValue(bar->value() + std::min(end - viewEnd, start));
        else if (start < 0)
            bar->setValue(bar->value() + start);
    };
    follow(vertical_, area.top(), area.bottom() + 1, view.height());
    follow(horizontal_, area.left(), area.right() + 1, view.width());
}

void Window::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = vertical_ ? vertical_ : horizontal_;
    if (!bar) {
        QWidget::wheelEvent(event);
        return;
    }
    QApplication::sendEvent(bar, event);
}

} // namespace fumikura
