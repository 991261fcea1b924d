#pragma once

#include "Platform.h"

#include <QObject>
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
// Waiting): from then on the mail can no longer be taken back, and the press is ignored. While the
// watch lives, clicks into the program's windows and their close boxes bring the progress window
// to the front. What the send could not keep of an accepted mail (SendControl::notKept) is shown
// with Platform::showMessage() once the handler that sent has returned, after the progress window
// has gone and the mail's notice has been given.
class SendWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    // `parent`: the window the progress window is modal over.
    SendWatch(WindowSet& windows, QWidget* parent);
    ~SendWatch() override;

    // For Platform::sendMail: reports go to this watch, and the send stops at its flag. Valid
    // while the watch lives.
    SendControl control();

private:
    void report(const smtp::Progress& progress); // on the sending thread
    void showLatest();                           // on the UI thread, from here on
    void showWindow();
    void cancel();

    WindowSet& windows_;
    QWidget* parent_;
    QTimer delay_;
    std::unique_ptr<ProgressWindow> window_;
    std::atomic<bool> cancel_ = false;

    std::mutex mutex_;
    std::optional<smtp::Progress> latest_; // the last report; guarded by mutex_
    bool posted_ = false;                  // a showLatest() is queued; guarded by mutex_
    QString notKept_;                      // guarded by mutex_

    std::optional<smtp::Progress> shown_; // the report the window shows
};

} // namespace fumikura
