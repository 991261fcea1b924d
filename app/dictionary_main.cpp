// fumikura-dictionary: the dictionary window in a process of its own. The main program starts it
// at a look-up with "--messages-on-stdin" and drives it through its standard input, one message a
// line (see dictionary/DictionaryProcess.h); it quits when its window is closed or when its input
// ends (the main program has closed it, or has gone).

#include "DesktopPlatform.h"
#include "Failure.h"
#include "Form7.h"
#include "Look.h"
#include "WindowSet.h"
#include "WindowSetVerbs.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The desktop's platform, with the browser in this process. The program neither reads nor sends:
// it has none of the main program's services, and links none of its windows.
class HostPlatform : public fumikura::DesktopPlatform {
public:
    HostPlatform() : DesktopPlatform({}) {}
    QString dictionaryProgram() override { return {}; }
};

} // namespace

namespace fumikura {
// The one window of this program's window set.
FUMIKURA_WINDOW_VERBS(Form7)
} // namespace fumikura

int main(int argc, char* argv[]) {
    using namespace fumikura;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fumikura"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.fumikura.Fumikura"));
    installLook(app);

    if (!QCoreApplication::arguments().contains(QStringLiteral("--messages-on-stdin"))) {
        qCritical("fumikura-dictionary is started by Fumikura at a look-up");
        return 2;
    }
    // The input is read as it comes, without blocking the window.
    if (fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
        qCritical("fumikura-dictionary: standard input: %s", std::strerror(errno));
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
    // Each complete line is one message; a line longer than any message is dropped whole.
    constexpr qsizetype kLongestMessage = 64 * 1024;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                // The main program closed the input or has gone.
                input.setEnabled(false);
                QCoreApplication::quit();
            }
            break;
        }
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.first(end);
            pending.remove(0, end + 1);
            handle(QJsonDocument::fromJson(line).object());
        }
        if (pending.size() > kLongestMessage)
            pending.clear();
    });
    return QApplication::exec();
}
