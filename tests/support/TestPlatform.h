#pragma once

#include "Platform.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace fumikura::testing {

// A platform whose "C:\" is a fresh temporary folder, whose clock stands still at `clock` (set
// it to move time), and whose error messages are recorded instead of shown.
class TestPlatform : public Platform {
public:
    TestPlatform();

    DrivePaths drivePaths() const override { return DrivePaths(drive_.path()); }
    QDateTime now() const override { return clock; }
    void showError(QWidget* parent, const QString& text) override;

    // Writes `bytes` to the file at the Windows path `windowsPath`, making its folders.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;

    QDateTime clock = QDateTime(QDate(2001, 11, 15), QTime(14, 5));
    QStringList errors;

private:
    QTemporaryDir drive_;
};

} // namespace fumikura::testing
