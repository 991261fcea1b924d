#pragma once

#include "Platform.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QWidget;

namespace fumikura {

class WindowSet;

// A send as the user follows it, for as long as the object lives (make it before the send starts
// and destroy it when the send has returned). The sending component reports how far it has got
// on the sending thread; the watch carries the latest report to the UI thread through one queued
// call at a time, so that reports that come faster than the UI thread takes them are merged
// rather than queued up. A send that has not ended kProgressDelay after the watch was made gets
// the platform's progress window, which shows the latest report. Its キャンセル sets the flag the
// component looks at, until the component has said that the whole message has gone (stage
// Waiting): from then on the mail can no longer be taken back, and the press is ignored.
//
// The send may ask the user something meanwhile (the password, or whether a password the keyring
// would not take may serve this send only): any modal dialog that opens while the watch lives is
// such a question. No window covers a question: the progress window is not shown while one is
// open (a delay that runs out meanwhile waits for the answer), and one already shown is hidden
// until the answer; the question is brought to the front and activated, so that the keyboard
// reaches its first box. While the watch lives, clicks into the program's windows and their close
// boxes bring the open question, or else the progress window, to the front, and an end of the
// program asked for meanwhile (a terminating signal, WindowSet::end()) is a キャンセル: an open
// question is cancelled, and the send is taken back if it still can be.
//
// What the send could not keep of an accepted mail (SendControl::notKept) is shown with
// Platform::showMessage() once the handler that sent has returned, after the progress window has
// gone and the mail's notice has been given.
class SendWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    // `parent`: the window the progress window is modal over; `server`: the server text the
    // mail goes to, which the window names while it connects.
    SendWatch(WindowSet& windows, QWidget* parent, QString server = {});
    ~SendWatch() override;

    // For Platform::sendMail: reports go to this watch, and the send stops at its flag. Valid
    // while the watch lives.
    SendControl control();

protected:
    // Follows the questions: dialogs that open and close while the watch lives.
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void report(const smtp::Progress& progress); // on the sending thread
    void showLatest();                           // on the UI thread, from here on
    void showWindow();
    void cancel();
    void questionOpened(QWidget* question);
    void questionClosed(QWidget* question);
    QWidget* openQuestion() const; // the question shown last, or nullptr

    WindowSet& windows_;
    QWidget* parent_;
    const QString server_;
    QTimer delay_;
    std::unique_ptr<ProgressWindow> window_;
    std::atomic<bool> cancel_ = false;

    std::mutex mutex_;
    std::optional<smtp::Progress> latest_; // the last report; guarded by mutex_
    bool posted_ = false;                  // a showLatest() is queued; guarded by mutex_
    QString notKept_;                      // guarded by mutex_

    std::optional<smtp::Progress> shown_; // the report the window shows

    QList<QPointer<QWidget>> questions_; // open, first to last
    bool windowDue_ = false;             // the delay ran out while a question was open
    bool openingWindow_ = false;         // the progress window is being made and shown
};

} // namespace fumikura
