#include "SendWatch.h"

#include "SendTexts.h"
#include "WindowSet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

namespace fumikura {

SendWatch::SendWatch(WindowSet& windows, QWidget* parent, QString server)
    : windows_(windows), parent_(parent), server_(std::move(server)) {
    delay_.setSingleShot(true);
    delay_.setInterval(kProgressDelay);
    connect(&delay_, &QTimer::timeout, this, &SendWatch::showWindow);
    delay_.start();
    windows_.setBusyAnswer([this] {
        if (QWidget* question = openQuestion()) {
            question->raise();
            question->activateWindow();
        } else if (window_) {
            window_->bringToFront();
        }
    });
    // The program is asked to end (a terminating signal): as キャンセル, and an open question is
    // answered as cancelled, so that the send ends at once where it still can be taken back.
    windows_.setEndAnswer([this] {
        for (const QPointer<QWidget>& question : std::as_const(questions_))
            if (auto* dialog = qobject_cast<QDialog*>(question.data()))
                dialog->reject();
        cancel();
    });
    qApp->installEventFilter(this);
}

SendWatch::~SendWatch() {
    qApp->removeEventFilter(this);
    windows_.setEndAnswer({});
    windows_.setBusyAnswer({});
    // Nothing that goes now may call back into the watch while its members go.
    for (const QPointer<QWidget>& question : std::as_const(questions_))
        if (question)
            disconnect(question, nullptr, this, nullptr);
    questions_.clear();
    window_.reset();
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
        window_->showProgress(progressView(shown_, cancel_, server_));
}

void SendWatch::showWindow() {
    if (openQuestion() != nullptr) {
        windowDue_ = true; // after the answer
        return;
    }
    // The window shows itself before it is ours: no question of the send, whatever it shows.
    const QScopedValueRollback opening(openingWindow_, true);
    window_ = windows_.platform().showSendProgress(parent_, progressView(shown_, cancel_, server_),
                                                   [this] { cancel(); });
}

bool SendWatch::eventFilter(QObject* target, QEvent* event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QDialog*>(target);
    if (dialog == nullptr || !dialog->isWindow() || openingWindow_ ||
        (window_ && window_->widget() == dialog))
        return false;
    if (event->type() == QEvent::Show && dialog->isModal())
        questionOpened(dialog);
    else if (event->type() == QEvent::Hide)
        questionClosed(dialog);
    return false;
}

void SendWatch::questionOpened(QWidget* question) {
    if (questions_.contains(question))
        return;
    questions_.append(question);
    connect(question, &QObject::destroyed, this, [this] { questionClosed(nullptr); });
    if (window_)
        window_->setShown(false);
    // In front of the program's windows, with the keyboard in its first box; once it is mapped,
    // so that the window system does not give the focus back to the window below.
    QTimer::singleShot(0, question, [question = QPointer<QWidget>(question)] {
        if (question && question->isVisible()) {
            question->raise();
            question->activateWindow();
        }
    });
}

void SendWatch::questionClosed(QWidget* question) {
    const qsizetype before = questions_.size();
    questions_.removeIf([question](const QPointer<QWidget>& open) {
        return open.isNull() || open.data() == question;
    });
    if (questions_.size() == before || openQuestion() != nullptr)
        return;
    if (window_)
        window_->setShown(true);
    else if (std::exchange(windowDue_, false))
        showWindow();
}

QWidget* SendWatch::openQuestion() const {
    for (qsizetype i = questions_.size() - 1; i >= 0; --i)
        if (questions_.at(i) && questions_.at(i)->isVisible())
            return questions_.at(i);
    return nullptr;
}

void SendWatch::cancel() {
    if (shown_ && shown_->stage == smtp::Progress::Stage::Waiting)
        return; // the whole message is at the server
    cancel_ = true;
    if (window_)
        window_->showProgress(progressView(shown_, true, server_));
}

} // namespace fumikura
