#pragma once

#include "Platform.h"
#include "SendMail.h"

#include <QString>
#include <QStringList>

namespace fumikura {

class Platform;
struct Mail;

// The sending of a message, with the passwords it may need. The SMTP sending component (libcurl,
// which speaks TLS through OpenSSL, and GMime) and the keyring (QtKeychain) are needed only when a
// message goes, so the program does not link them: the mail module, loaded at the first send,
// provides this interface and is the only code that links them. Its entry point is the C function
// kMailSenderEntry.
class MailSender {
public:
    virtual ~MailSender() = default;

    // What a send tells.
    struct Result {
        // The empty text when the server accepted the message, otherwise a Japanese description
        // of the failure.
        QString error;
        // The user took the mail back (the error is then 「送信を取り消しました」).
        bool cancelled = false;
        // After an accepted message: what of it could not be kept (smtp::SendResult::warning).
        QString notKept;
    };

    // Hands `mail` to the sending component, as Unicode, and returns its answer (Result). A
    // server that wants a password gets it from the system keyring or, when none is kept there,
    // from platform.askPassword() (see account/AccountCredentials.h). `transport` gives the
    // component's other settings, among them where an accepted message and its recipients are
    // kept (smtp::sendAndKeep()). Call it on a thread other than the UI thread while the UI thread
    // runs an event loop (as WindowSet::runBlocking does): the keyring and the dialog are used on
    // the UI thread.
    virtual Result send(const Mail& mail, Platform& platform, const smtp::Transport& transport) = 0;
};

// The outcome `result` tells.
inline SendReport reportOf(const MailSender::Result& result) {
    if (result.cancelled)
        return {SendOutcome::cancelled, result.error};
    return {result.error.isEmpty() ? SendOutcome::sent : SendOutcome::failed, result.error};
}

// The file name of the mail module, and the name of its entry point: a C function without
// arguments that returns the module's MailSender, which lives as long as the process.
inline const QString kMailModule = QStringLiteral("fumikura_mail.so");
inline constexpr const char* kMailSenderEntry = "fumikura_mail_sender";
using MailSenderEntry = MailSender* (*)();

// Loads the module from the first of `folders` that holds one, at the first call, and returns its
// sender; later calls return the same sender, whatever folders they name. Safe to call from any
// thread. The module stays loaded for the life of the process. Throws Failure, with a Japanese
// text that names the module and why, when no folder holds a module that loads.
MailSender& loadMailSender(const QStringList& folders);

} // namespace fumikura
