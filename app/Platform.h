#pragma once

#include "DrivePaths.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace fumikura {

// The six texts of one send, in the order of the sending component's contract.
struct Mail {
    QString server;    // SMTP server name
    QString recipient; // the recipient box, a TAB, and the extra header text
    QString sender;    // the user's mail address
    QString subject;
    QString body;       // plain text, lines separated by LF
    QString attachment; // full path of the file to attach, or empty
};

// Everything the windows take from outside the program reaches them through this one object, so
// that a test can hand in a fake at exactly one seam.
class Platform {
public:
    virtual ~Platform() = default;

    // Where "C:\" lives.
    virtual DrivePaths drivePaths() const = 0;

    // The current local date and time.
    virtual QDateTime now() const = 0;

    // Reports a failure that stopped a handler: a modal message box over `parent`, titled with the
    // program's caption, showing `text` with a warning sign and one OK button. Returns when the
    // user has pressed OK.
    virtual void showError(QWidget* parent, const QString& text) = 0;

    // The send's own message: a modal box over `parent`, titled with the program's caption,
    // showing `text` with one OK button and no icon. Returns when the user has pressed OK.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;

    // Sends `mail` through the sending component. Returns the empty text when the server took
    // the message, otherwise the component's Japanese description of the failure. Blocks until
    // the server has answered or given up; safe to call from any thread.
    virtual QString sendMail(const Mail& mail) = 0;
};

// Hands `mail` to the SMTP sending component, as Unicode: the component encodes every text as
// the message needs it. Blocking; safe to call from any thread.
QString sendWithSmtpComponent(const Mail& mail);

// The platform of the running program: the user's data directory, the local clock, Qt's message
// boxes and the SMTP sending component.
class DesktopPlatform : public Platform {
public:
    DrivePaths drivePaths() const override;
    QDateTime now() const override;
    void showError(QWidget* parent, const QString& text) override;
    void showMessage(QWidget* parent, const QString& text) override;
    QString sendMail(const Mail& mail) override;
};

} // namespace fumikura
