#include "Look.h"
#include "Platform.h"
#include "WindowSet.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fumikura"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.fumikura.Fumikura"));
    fumikura::installLook(app);

    fumikura::DesktopPlatform platform;
    fumikura::WindowSet windows(platform);
    windows.start();
    return QApplication::exec();
}
