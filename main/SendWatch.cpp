#include "SendWatch.h"

#include "SendTexts.h"
#include "WindowSet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace fumikura {

SendWatch::SendWatch(WindowSet& windows, QWidget* parent) : windows_(windows), parent_(parent) {
    delay_.setSingleShot(true);
    delay_.setInterval(kProgressDelay);
    connect(&delay_, &QTimer::timeout, this, &SendWatch::showWindow);
    delay_.start();
    windows_.setBusyAnswer([this] {
        if (window_)
            window_->bringToFront();
    });
}

SendWatch::~SendWatch() {
    windows_.setBusyAnswer({});
    const std::lock_guard lock(mutex_);
    if (notKept_.isEmpty())
        return;
    // Shown once the handler has returned: the mail went, and the user learns that first.
    QMetaObject::invokeMethod(
        qApp,
        [&platform = windows_.platform(), parent = QPointer<QWidget>(parent_), text = notKept_] {
            platform.showMessage(parent, text);
        },
        Qt::QueuedConnection);
}

SendControl SendWatch::control() {
    return {[this](const smtp::Progress& progress) { report(progress); }, &cancel_,
            [this](const QString& text) {
                const std::lock_guard lock(mutex_);
                notKept_ = text;
            }};
}

void SendWatch::report(const smtp::Progress& progress) {
    const std::lock_guard lock(mutex_);
    latest_ = progress;
    if (std::exchange(posted_, true))
        return; // the queued call will show this one too
    QMetaObject::invokeMethod(this, &SendWatch::showLatest, Qt::QueuedConnection);
}

void SendWatch::showLatest() {
    {
        const std::lock_guard lock(mutex_);
        posted_ = false;
        shown_ = latest_;
    }
    if (window_)
        window_->showProgress(progressView(shown_, cancel_));
}

void SendWatch::showWindow() {
    window_ = windows_.platform().showSendProgress(parent_, progressView(shown_, cancel_),
                                                   [this] { cancel(); });
}

void SendWatch::cancel() {
    if (shown_ && shown_->stage == smtp::Progress::Stage::Waiting)
        return; // the whole message is at the server
    cancel_ = true;
    if (window_)
        window_->showProgress(progressView(shown_, true));
}

} // namespace fumikura
