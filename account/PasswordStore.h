#pragma once

#include "SendMail.h"

#include <QString>
#include <chrono>

namespace fumikura {

// The passwords of mail accounts in the system keyring, through QtKeychain: the Secret Service
// on Linux (GNOME Keyring, KWallet), the credential store on Windows, the keychain on macOS.
// Nothing is ever written to a file of the program's own, and there is no fallback to one.
//
// Each call waits for the keyring and returns its answer. QtKeychain answers through the event
// loop of the thread that started the job, so call these on the UI thread (the wait runs a local
// event loop that takes no user input, as WindowSet::runBlocking does). A keyring that does not
// answer within `timeout` counts as unavailable; the wait is long because the desktop may ask the
// user to unlock the keyring first.
class PasswordStore {
public:
    enum class Status {
        Found,
        Missing,     // the keyring answered and holds no password under the key
        Unavailable, // no keyring, a locked one the user would not open, or no answer
    };
    struct Lookup {
        Status status = Status::Unavailable;
        smtp::Secret password; // when Found
    };

    // `service` is the name the passwords are filed under, shown by the desktop's keyring tools.
    explicit PasswordStore(QString service = QStringLiteral("Fumikura"),
                           std::chrono::seconds timeout = std::chrono::seconds(120));

    Lookup read(const QString& key) const;
    // Whether the keyring took the password (replacing what was under `key`).
    bool write(const QString& key, const smtp::Secret& password) const;
    // Whether the keyring holds nothing under `key` afterwards.
    bool remove(const QString& key) const;

    const QString& service() const { return service_; }

private:
    QString service_;
    std::chrono::seconds timeout_;
};

// The key of an account's password: "smtp://login@host:port", the login percent-encoded
// ("smtp://taro%40example.jp@smtp.example.jp:587"), an IPv6 address in brackets. The server, its
// port and the login each tell passwords apart; TLS from the first byte or by STARTTLS does not.
QString keyringKey(const smtp::Account& account);

} // namespace fumikura
