#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace fumikura {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end of the program: the signal handler only
// writes the signal's number into a pipe of its own, and the event loop, woken by it, calls `end`
// on the UI thread, where whatever the end does (the draft written) runs as for the end buttons.
// A second such signal, while that end runs, ends the program at once, as without this object.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(std::function<void()> end, QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace fumikura
