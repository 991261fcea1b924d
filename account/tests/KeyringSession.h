#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace fumikura::testing {

// A private D-Bus session bus for this test program and, when `withKeyring`, a real Secret
// Service on it: gnome-keyring-daemon with a new login keyring, unlocked with the empty password
// given on its standard input. HOME and the XDG folders point into a temporary folder, so the
// user's own keyring and settings are never touched; the bus offers no services to start on
// demand, so without the daemon there is no keyring at all. Both daemons end with the session,
// and with the test program if it dies first.
//
// Installed as a GoogleTest environment (see KeyringSession.cpp): set up before the first test,
// after the QApplication exists and before anything talks to the bus. Each test program that
// CTest runs gets its own, with a keyring unless it runs only tests of "NoKeyring…" suites.
class KeyringSession {
public:
    explicit KeyringSession(bool withKeyring);
    ~KeyringSession();
    KeyringSession(const KeyringSession&) = delete;
    KeyringSession& operator=(const KeyringSession&) = delete;

    bool hasKeyring() const { return keyring_.state() != QProcess::NotRunning; }

private:
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
};

// Whether this test program runs with a keyring (see KeyringSession). Tests of "NoKeyring…"
// suites skip when it does, the others when it does not.
bool keyringExpected();

// The keyring read and written with the secret-tool command, apart from QtKeychain: the password
// QtKeychain keeps for `service` under `key`, or nothing.
std::optional<QByteArray> keyringLookup(const QString& service, const QString& key);
// Stores `password` for `service` under `key` as QtKeychain files it.
void keyringStore(const QString& service, const QString& key, const QByteArray& password);

} // namespace fumikura::testing
