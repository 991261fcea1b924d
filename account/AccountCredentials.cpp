#include "AccountCredentials.h"

#include "Platform.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace fumikura {

namespace {

// Runs `work` on the UI thread and waits for it to finish; runs it directly when called there.
// What `work` throws is thrown here.
void onUiThread(const std::function<void()>& work) {
    QCoreApplication* const application = QCoreApplication::instance();
    if (application == nullptr)
        throw std::logic_error("the password questions need the application object");
    if (QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

// The window a question goes over: the one the user works in. A dialog that is active (the send's
// progress window) only reports; the question goes over the window it belongs to, which stays
// on the screen while the progress window steps aside for the question.
QWidget* questionParent() {
    QWidget* window = QApplication::activeWindow();
    while (qobject_cast<QDialog*>(window) != nullptr && window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

AccountCredentials::AccountCredentials(Platform& platform, const PasswordStore& store)
    : platform_(platform), store_(store) {}

std::optional<smtp::Secret> AccountCredentials::saved(const smtp::Account& account) {
    std::optional<smtp::Secret> password;
    onUiThread([&] {
        PasswordStore::Lookup lookup = store_.read(keyringKey(account));
        keyringAvailable_ = lookup.status != PasswordStore::Status::Unavailable;
        if (lookup.status == PasswordStore::Status::Found)
            password = std::move(lookup.password);
    });
    return password;
}

std::optional<smtp::Secret> AccountCredentials::ask(const smtp::Account& account) {
    std::optional<smtp::Secret> password;
    onUiThread([&] {
        if (!keyringAvailable_)
            keyringAvailable_ =
                store_.read(keyringKey(account)).status != PasswordStore::Status::Unavailable;
        PasswordQuestion question;
        question.server = fromUtf8(account.server);
        question.login = fromUtf8(account.login);
        question.canSave = *keyringAvailable_;
        std::optional<PasswordAnswer> answer = platform_.askPassword(questionParent(), question);
        keepTyped_ = answer && answer->save && question.canSave;
        if (answer)
            password = std::move(answer->password);
    });
    return password;
}

void AccountCredentials::accepted(const smtp::Account& account, const smtp::Secret& password) {
    if (!std::exchange(keepTyped_, false))
        return; // a kept password, or one the user did not want kept
    onUiThread([&] {
        if (!store_.write(keyringKey(account), password)) {
            platform_.showMessage(
                questionParent(),
                QStringLiteral("パスワードをキーリングに保存できませんでした。キーリングが使えるか"
                               "（ロックされていないか）を確かめてください。メールの送信はこのまま"
                               "続けます。次に送信するときも、パスワードを入力してください。"));
        }
    });
}

void AccountCredentials::refused(const smtp::Account& account) {
    keepTyped_ = false;
    onUiThread([&] { store_.remove(keyringKey(account)); });
}

MailSender::Result sendWithSmtpComponent(const Mail& mail, Platform& platform,
                                         smtp::Transport transport) {
    const PasswordStore store;
    AccountCredentials credentials(platform, store);
    transport.credentials = &credentials;
    const smtp::Message message{
        .server = mail.server.toStdString(),
        .recipient = mail.recipient.toStdString(),
        .sender = mail.sender.toStdString(),
        .subject = mail.subject.toStdString(),
        .body = mail.body.toStdString(),
        .attachmentPath = mail.attachment.toStdString(),
    };
    const smtp::SendResult result = smtp::sendAndKeep(message, transport);
    return {.error = fromUtf8(result.error),
            .cancelled = result.cancelled,
            .notKept = fromUtf8(result.warning)};
}

} // namespace fumikura
