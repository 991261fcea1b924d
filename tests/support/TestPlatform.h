#pragma once

#include "Platform.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>

namespace fumikura::testing {

// A platform whose "C:\" is a fresh temporary folder, whose clock stands still at `clock` (set
// it to move time), whose messages are recorded instead of shown, and whose sender records each
// mail and answers with `sendResult` (or hands it to the real sending component).
class TestPlatform : public Platform {
public:
    TestPlatform();

    DrivePaths drivePaths() const override { return DrivePaths(drive_.path()); }
    QDateTime now() const override { return clock; }
    void showError(QWidget* parent, const QString& text) override;
    void showMessage(QWidget* parent, const QString& text) override;
    QString sendMail(const Mail& mail) override;

    // The mails sent so far (the sender runs on another thread).
    QList<Mail> sentMails() const;
    // While set, a send waits until `releaseSend()`.
    void holdSends();
    void releaseSend();

    // Writes `bytes` to the file at the Windows path `windowsPath`, making its folders.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;

    QDateTime clock = QDateTime(QDate(2001, 11, 15), QTime(14, 5));
    QStringList errors;
    QStringList messages;
    QString sendResult;
    // When set, each mail goes to the real SMTP component after it is recorded.
    bool realSender = false;

private:
    QTemporaryDir drive_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    QList<Mail> sent_;
    bool holding_ = false;
};

} // namespace fumikura::testing
