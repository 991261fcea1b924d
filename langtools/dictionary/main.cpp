// fumikura-dictionary: the dictionary window in a process of its own. The main program starts it
// at a look-up with "--connect <socket>" and drives it over that local socket (see
// DictionaryProcess.h); it quits when its window is closed or when the main program goes.

#include "Failure.h"
#include "Form7.h"
#include "Look.h"
#include "Platform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>

namespace {

// The desktop's platform, with the browser in this process.
class HostPlatform : public fumikura::DesktopPlatform {
public:
    QString dictionaryProgram() override { return {}; }
};

} // namespace

int main(int argc, char* argv[]) {
    using namespace fumikura;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fumikura"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.fumikura.Fumikura"));
    installLook(app);

    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--connect"));
    if (at < 0 || at + 1 >= arguments.size()) {
        qCritical("fumikura-dictionary is started by Fumikura at a look-up");
        return 2;
    }
    QLocalSocket socket;
    socket.connectToServer(arguments[at + 1]);
    if (!socket.waitForConnected(10'000)) {
        qCritical("fumikura-dictionary: %s", qPrintable(socket.errorString()));
        return 2;
    }

    HostPlatform platform;
    WindowSet windows(platform);
    // The window's end is the program's end.
    QPointer<Form7> watched;
    const auto dictionary = [&]() -> Form7& {
        Form7& form = windows.reach<Form7>();
        if (watched != &form) {
            watched = &form;
            QObject::connect(&form, &QObject::destroyed, &app, &QCoreApplication::quit);
        }
        return form;
    };
    const auto handle = [&](const QJsonObject& message) {
        try {
            if (message.contains(QStringLiteral("lookUp"))) {
                Form7& form = dictionary();
                form.runHandler(
                    [&] { form.lookUp(message.value(QStringLiteral("lookUp")).toString()); });
            } else if (message.contains(QStringLiteral("show"))) {
                dictionary();
                windows.show<Form7>();
            }
        } catch (const Failure& failure) {
            platform.showError(nullptr, failure.message());
            QCoreApplication::quit();
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        while (socket.canReadLine())
            handle(QJsonDocument::fromJson(socket.readLine()).object());
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    while (socket.canReadLine())
        handle(QJsonDocument::fromJson(socket.readLine()).object());
    return QApplication::exec();
}
