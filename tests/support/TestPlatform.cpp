#include "TestPlatform.h"

#include "DictionaryAddress.h"
#include "Failure.h"
#include "MailSender.h"
#include "MecabReading.h"
#include "WebEngineLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <stdexcept>

namespace fumikura::testing {

TestPlatform::TestPlatform() : dictionaryHostName(kDictionaryHost) {
    if (!drive_.isValid())
        throw std::runtime_error("no temporary folder");
}

void TestPlatform::showError(QWidget*, const QString& text) {
    errors.append(text);
}

void TestPlatform::showMessage(QWidget*, const QString& text) {
    messages.append(text);
}

std::optional<QString> TestPlatform::openFileDialog(QWidget* parent, const QString& filter,
                                                    const QString& fileName) {
    fileDialogs.append({parent, filter, fileName});
    if (fileDialogAnswers.isEmpty())
        throw std::logic_error("the test gave the file dialog no answer");
    return fileDialogAnswers.takeFirst();
}

QString TestPlatform::sendMail(const Mail& mail) {
    std::unique_lock lock(mutex_);
    sent_.append(mail);
    released_.wait(lock, [this] { return !holding_; });
    if (realSender) {
        lock.unlock();
        smtp::Transport transport;
        transport.caFile = caFile.toStdString();
        // The mail module of the build tree, as the program loads it from its own folder.
        try {
            return loadMailSender({QStringLiteral(FUMIKURA_MAIL_MODULE_DIR)})
                .send(mail, *this, transport);
        } catch (const Failure& failure) {
            return failure.message();
        }
    }
    return sendResult;
}

std::optional<PasswordAnswer> TestPlatform::askPassword(QWidget*,
                                                        const PasswordQuestion& question) {
    passwordQuestions.append(question);
    if (passwordAnswers.isEmpty())
        throw std::logic_error("the test gave the password dialog no answer");
    const std::optional<PasswordReply> reply = passwordAnswers.takeFirst();
    if (!reply)
        return std::nullopt;
    return PasswordAnswer{smtp::Secret(reply->password.toStdString()), reply->save};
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

std::unique_ptr<ReadingConverter> TestPlatform::createReadingConverter() {
    if (readingService)
        return readingService();
    return std::make_unique<MecabReadingConverter>();
}

WebEngine& TestPlatform::webEngine() {
    return loadWebEngine({QStringLiteral(FUMIKURA_WEB_MODULE_DIR)});
}

void TestPlatform::notify(const QString& title, const QString& text) {
    notices.append({title, text});
}

} // namespace fumikura::testing
