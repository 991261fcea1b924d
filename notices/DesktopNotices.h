#pragma once

#include "Notices.h"

#include <QObject>
#include <QPointer>

namespace fumikura {

class NoticeWindow;

// The notices of the running program (Platform::notify). Each goes to the desktop's notification
// service, org.freedesktop.Notifications on the session bus, which shows it for kShownFor; when
// there is no session bus, or the service does not answer or refuses it, a NoticeWindow of the
// program's own shows it instead. The bus is first reached at the first notice, never at start-up.
// One notice window at a time: a new notice closes the one before.
class DesktopNotices : public QObject, public Notices {
    Q_OBJECT
public:
    DesktopNotices();
    ~DesktopNotices() override;

    // Returns at once: the service answers later, and the notice window comes up then.
    void notify(const QString& title, const QString& text) override;

private:
    void showOwnWindow(const QString& title, const QString& text);

    QPointer<NoticeWindow> window_;
};

} // namespace fumikura
