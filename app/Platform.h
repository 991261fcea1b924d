#pragma once

#include "DrivePaths.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace fumikura {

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
};

// The platform of the running program: the user's data directory and Qt's message box.
class DesktopPlatform : public Platform {
public:
    DrivePaths drivePaths() const override;
    QDateTime now() const override;
    void showError(QWidget* parent, const QString& text) override;
};

} // namespace fumikura
