/*
 * Starts the program: names the application and its desktop entry, installs the look, builds the
 * window set on the desktop platform, ties the end signals to ending those windows, then runs the
 * event loop.
 */
#include "DesktopPlatform.h"
#include "EndSignals.h"
#include "Look.h"
#include "WindowSet.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fumikura"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.fumikura.Fumikura"));
    fumikura::installLook(app);

    fumikura::DesktopPlatform platform(fumikura::mainProgramServices());
    fumikura::WindowSet windows(platform);
    // SIGTERM, SIGINT and SIGHUP end the program as its end buttons do.
    const fumikura::EndSignals endSignals([&windows] { windows.end(); });
    windows.start();
    return QApplication::exec();
}
