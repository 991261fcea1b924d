#include "KeyringSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>

namespace fumikura::testing {

namespace {

// A session bus with no service directories: nothing is started on demand, so that a missing
// keyring daemon stays missing (the system's service files would start one).
const char* const busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The daemons end when the test program does, even when it crashes.
void endWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

QByteArray runSecretTool(const QStringList& arguments, const QByteArray& input, bool* ok) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(30000))
        throw std::runtime_error("secret-tool did not finish");
    *ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return tool.readAllStandardOutput();
}

QStringList attributes(const QString& service, const QString& key) {
    // QtKeychain's schema and attribute names (its libsecret back end).
    return {"xdg:schema", "org.qt.keychain", "server", service, "user", key};
}

// Whether the program runs with a keyring: unless every test selected to run is one of the
// suites named "NoKeyring…". CTest runs each test on its own, so each gets what it needs; a run
// of the whole program gets a keyring, and the NoKeyring tests skip.
bool withKeyring = true;

bool onlyNoKeyringTestsRun() {
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    bool any = false;
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
        if (suite.test_to_run_count() == 0)
            continue;
        if (!QByteArray(suite.name()).startsWith("NoKeyring"))
            return false;
        any = true;
    }
    return any;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        withKeyring = !onlyNoKeyringTestsRun();
        session_ = std::make_unique<KeyringSession>(withKeyring);
    }
    void TearDown() override { session_.reset(); }

private:
    std::unique_ptr<KeyringSession> session_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

bool keyringExpected() {
    return withKeyring;
}

KeyringSession::KeyringSession(bool withKeyring) {
    if (!home_.isValid())
        throw std::runtime_error("no temporary folder for the keyring session");
    const QString home = home_.path();
    for (const char* folder : {"data", "config", "cache", "runtime"})
        QDir(home).mkpath(QLatin1String(folder));
    QFile::setPermissions(home + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toLocal8Bit());

    QFile config(home + "/bus.conf");
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(busConfig).arg(home + "/bus").toUtf8()) < 0)
        throw std::runtime_error("cannot write the bus configuration");
    config.close();

    endWithParent(bus_);
    bus_.setStandardErrorFile(QProcess::nullDevice());
    bus_.start(QStringLiteral("dbus-daemon"),
               {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    QByteArray address;
    QDeadlineTimer deadline(30000);
    while (!address.contains('\n')) {
        if (!bus_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            throw std::runtime_error("the D-Bus session bus did not start");
        address += bus_.readAllStandardOutput();
    }
    address = address.trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    if (!withKeyring)
        return;

    endWithParent(keyring_);
    keyring_.setStandardOutputFile(QProcess::nullDevice());
    keyring_.setStandardErrorFile(QProcess::nullDevice());
    keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                   {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(30000))
        throw std::runtime_error("gnome-keyring-daemon did not start");
    // The password of the new login keyring, on one line: the empty one.
    keyring_.write("\n");
    keyring_.waitForBytesWritten(30000);
    keyring_.closeWriteChannel();

    // Ready once it owns the Secret Service's name; asked on a connection of our own, so that
    // QtDBus's shared session connection is not made before its time.
    const QString name = QStringLiteral("fumikura-keyring-session");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        if (!bus.isConnected())
            throw std::runtime_error("cannot connect to the D-Bus session bus");
        while (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
            if (deadline.hasExpired() || keyring_.state() == QProcess::NotRunning)
                throw std::runtime_error("gnome-keyring-daemon did not offer the Secret Service");
            QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(name);
}

KeyringSession::~KeyringSession() {
    stop(keyring_);
    stop(bus_);
}

std::optional<QByteArray> keyringLookup(const QString& service, const QString& key) {
    bool ok = false;
    const QByteArray password =
        runSecretTool(QStringList{"lookup"} + attributes(service, key), {}, &ok);
    return ok ? std::optional<QByteArray>(password) : std::nullopt;
}

void keyringStore(const QString& service, const QString& key, const QByteArray& password) {
    bool ok = false;
    runSecretTool(QStringList{"store", "--label=" + service} + attributes(service, key) +
                      QStringList{"type", "plaintext"},
                  password, &ok);
    if (!ok)
        throw std::runtime_error("secret-tool could not store the password");
}

} // namespace fumikura::testing
