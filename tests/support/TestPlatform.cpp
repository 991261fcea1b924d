#include "TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace fumikura::testing {

TestPlatform::TestPlatform() {
    if (!drive_.isValid())
        throw std::runtime_error("no temporary folder");
}

void TestPlatform::showError(QWidget*, const QString& text) {
    errors.append(text);
}

void TestPlatform::showMessage(QWidget*, const QString& text) {
    messages.append(text);
}

QString TestPlatform::sendMail(const Mail& mail) {
    std::unique_lock lock(mutex_);
    sent_.append(mail);
    released_.wait(lock, [this] { return !holding_; });
    if (realSender) {
        lock.unlock();
        return sendWithSmtpComponent(mail);
    }
    return sendResult;
}

QList<Mail> TestPlatform::sentMails() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void TestPlatform::holdSends() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void TestPlatform::releaseSend() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

void TestPlatform::writeFile(const QString& windowsPath, const QByteArray& bytes) const {
    const QString local = drivePaths().localPath(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

} // namespace fumikura::testing
