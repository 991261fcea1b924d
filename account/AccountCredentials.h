#pragma once

#include "MailSender.h"
#include "PasswordStore.h"
#include "SendMail.h"

#include <optional>

namespace fumikura {

class Platform;
struct Mail;

// Answers the sending component's questions about passwords (smtp::Credentials) from the thread
// that sends. Each question is carried to the UI thread and waited for there, because QtKeychain
// answers through the UI thread's event loop and the dialog is a widget: the UI thread must be
// running an event loop meanwhile (WindowSet::runBlocking's, which takes no user input; the
// dialog's own loop takes the user's input as any modal dialog does). Called on the UI thread
// itself, a question is answered directly.
//
// - saved(): the password kept in `store` under keyringKey(account), if any;
// - ask(): platform.askPassword() over the window the user works in (not over the send's progress
//   window), saying whether the keyring can keep the password (it cannot when saved() found no
//   keyring);
// - accepted(): keeps the password the user typed when the user ticked 「パスワードを保存する」;
//   if the keyring will not take it, platform.showMessage() says so and the send goes on;
// - refused(): removes the kept password.
// What a call throws on the UI thread is thrown again on the calling thread.
class AccountCredentials final : public smtp::Credentials {
public:
    AccountCredentials(Platform& platform, const PasswordStore& store);

    std::optional<smtp::Secret> saved(const smtp::Account& account) override;
    std::optional<smtp::Secret> ask(const smtp::Account& account) override;
    void accepted(const smtp::Account& account, const smtp::Secret& password) override;
    void refused(const smtp::Account& account) override;

private:
    Platform& platform_;
    const PasswordStore& store_;
    // What the last look-up found out about the keyring; unknown before the first.
    std::optional<bool> keyringAvailable_;
    // The user ticked 「パスワードを保存する」 for the password ask() returned last.
    bool keepTyped_ = false;
};

// Hands `mail` to the SMTP sending component, as Unicode: the component encodes every text as the
// message needs it. A server that wants a password gets it from AccountCredentials over
// `platform`; `transport` gives the component's other settings. This is what the mail module's
// MailSender::send() does (see MailSender.h for the threads it needs). A message the server
// accepted is kept as `transport` asks (smtp::sendAndKeep()); what could not be kept comes back
// in Result::notKept.
MailSender::Result sendWithSmtpComponent(const Mail& mail, Platform& platform,
                                         smtp::Transport transport);

} // namespace fumikura
