#include "DesktopNotices.h"

#include "NoticeWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace fumikura {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The name of the menu entry and of the icon the package installs.
const QString kDesktopEntry = QStringLiteral("jp.fumikura.Fumikura");
// How long the service has to answer before the program shows the notice itself.
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

DesktopNotices::DesktopNotices() = default;

DesktopNotices::~DesktopNotices() {
    delete window_.data();
}

void DesktopNotices::notify(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        showOwnWindow(title, text);
        return;
    }
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << QStringLiteral("Fumikura") << 0u << kDesktopEntry << title << text << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), kDesktopEntry}}
         << static_cast<int>(std::chrono::milliseconds(NoticeWindow::kShownFor).count());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, text] {
        if (watcher->isError())
            showOwnWindow(title, text);
        watcher->deleteLater();
    });
}

void DesktopNotices::showOwnWindow(const QString& title, const QString& text) {
    if (window_)
        window_->close();
    window_ = new NoticeWindow(title, text);
    window_->show();
}

} // namespace fumikura
