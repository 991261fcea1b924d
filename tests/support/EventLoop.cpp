/*
 * Runs the action from a zero-delay single shot once exec() starts, while a single-shot watchdog
 * started before it exits the loop with -1.
 */
#include "EventLoop.h"

#include <QCoreApplication>
#include <QTimer>

namespace fumikura::testing {

int runEventLoop(const std::function<void()>& action, std::chrono::milliseconds limit) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(limit);
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec();
}

} // namespace fumikura::testing
