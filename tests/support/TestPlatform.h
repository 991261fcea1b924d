#pragma once

#include "Platform.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace fumikura::testing {

// A platform whose "C:\" is a fresh temporary folder and whose error messages are recorded
// instead of shown.
class TestPlatform : public Platform {
public:
    TestPlatform();

    DrivePaths drivePaths() const override { return DrivePaths(drive_.path()); }
    void showError(QWidget* parent, const QString& text) override;

    // Writes `bytes` to the file at the Windows path `windowsPath`, making its folders.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;

    QStringList errors;

private:
    QTemporaryDir drive_;
};

} // namespace fumikura::testing
