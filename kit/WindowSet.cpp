#include "WindowSet.h"

#include "Platform.h"
#include "Window.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <thread>

namespace fumikura {
namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The program's window that `target` belongs to, or nullptr. Window-system events reach the
// window's QWindow before its widgets: they are stopped there, before a click moves the focus.
Window* programWindow(QObject* target) {
    if (auto* widget = qobject_cast<QWidget*>(target))
        return qobject_cast<Window*>(widget->window());
    if (auto* window = qobject_cast<QWindow*>(target)) {
        for (QWidget* topLevel : QApplication::topLevelWidgets())
            if (topLevel->windowHandle() == window)
                return qobject_cast<Window*>(topLevel);
    }
    return nullptr;
}

// While a blocking call runs: drops the user's clicks and keys meant for the program's windows.
// An event loop that excludes user input would only hold them back and deliver them once the
// call has ended, when a second click on 送信 sends the mail again and a click on 終了 ends the
// program. Other windows, such as a dialog the call opens, get their input.
class InputGate final : public QObject {
public:
    explicit InputGate(const WindowSet& windows) : windows_(windows) {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!isUserInput(event->type()) || programWindow(target) == nullptr)
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            windows_.answerBusyInput();
        return true;
    }

private:
    const WindowSet& windows_;
};

// Just after a blocking call: drops every click and key, in every window of the program, until
// it is deleted. A send to a server that answers at once ends within a double click, and the
// window keeps the letter: the second click would send it again, or press OK on the box that
// says how the send ended before the user has read it.
class SettleGate final : public QObject {
public:
    SettleGate() { qApp->installEventFilter(this); }
    ~SettleGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        return isUserInput(event->type()) && (target->isWidgetType() || target->isWindowType());
    }
};

} // namespace

WindowSet::WindowSet(Platform& platform) : platform_(platform) {}

WindowSet::~WindowSet() {
    delete settleGate_.data();
    for (Window* form : forms_)
        delete form;
    for (const QPointer<Window>& window : closing_)
        delete window.data();
}

void WindowSet::close(Window& window) {
    const auto form = std::find(forms_.begin(), forms_.end(), &window);
    if (form == forms_.end())
        return;
    *form = nullptr;
    window.hide();
    window.deleteLater();
    closing_.erase(std::remove_if(closing_.begin(), closing_.end(),
                                  [](const QPointer<Window>& w) { return w.isNull(); }),
                   closing_.end());
    closing_.emplace_back(&window);
}

void WindowSet::waitFor(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    busy_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const InputGate gate(*this);
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    QGuiApplication::restoreOverrideCursor();
    busy_ = false;

    if (const auto settle = platform_.inputSettleTime(); settle.count() > 0) {
        delete settleGate_.data();
        auto* gate = new SettleGate;
        settleGate_ = gate;
        QTimer::singleShot(settle, gate, [gate] { delete gate; });
    }
    if (std::exchange(endWhenFree_, false)) {
        // The end asked for meanwhile comes once the handler that waited has finished; nothing
        // that fell due runs before it.
        deferred_.clear();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    // What fell due runs after the handler that waited has finished.
    for (std::function<void()>& handler : std::exchange(deferred_, {}))
        QMetaObject::invokeMethod(qApp, std::move(handler), Qt::QueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void WindowSet::answerBusyInput() const {
    if (busyAnswer_)
        busyAnswer_();
}

void WindowSet::defer(std::function<void()> handler) {
    deferred_.push_back(std::move(handler));
}

void WindowSet::end() {
    ended_ = true;
    if (busy_) {
        // Leaving the event loops now would leave the blocking call's too, and the UI thread
        // would wait for the call, frozen, to its very end.
        endWhenFree_ = true;
        if (endAnswer_)
            endAnswer_();
        return;
    }
    QCoreApplication::exit(0);
}
} // namespace fumikura
