#include "Window.h"

#include "Caption.h"
#include "ErrorTraps.h"
#include "Look.h"
#include "PictureButton.h"
#include "Platform.h"
#include "WindowSet.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace fumikura {

Window::Window(WindowSet& windows, QSize clientTwips, std::optional<QPoint> placementTwips,
               Qt::WindowFlags flags)
    : QWidget(nullptr, flags), windows_(windows) {
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(artwork(QStringLiteral("icon"))));
    const QSize client(twips(clientTwips.width()), twips(clientTwips.height()));
    if (placementTwips)
        setGeometry(QRect(QPoint(twips(placementTwips->x()), twips(placementTwips->y())), client));
    // No window re-arranges its controls, so none can be resized.
    setFixedSize(client);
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

} // namespace fumikura
