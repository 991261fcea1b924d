// The desktop's notices: the notification service on the session bus where it answers (a fake
// service on a private bus here), otherwise a notice window of the program's own that takes no
// focus and goes by itself.

#include "DesktopNotices.h"
#include "NoticeWindow.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/prctl.h>

using namespace fumikura;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

// A session bus of the test program's own, with no services to start on demand: the
// notification service is there only while a test registers its fake. Started before the first
// test, as QtDBus keeps the session connection it makes first.
class PrivateBus : public ::testing::Environment {
public:
    void SetUp() override {
        if (!folder_.isValid())
            throw std::runtime_error("no temporary folder for the bus");
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        const QString text =
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                           "Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                           "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                           "</busconfig>")
                .arg(folder_.filePath(QStringLiteral("bus")));
        if (!config.open(QIODevice::WriteOnly) || config.write(text.toUtf8()) < 0)
            throw std::runtime_error("cannot write the bus configuration");
        config.close();
        // The daemon ends with the test program, even when it crashes.
        bus_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        bus_.setStandardErrorFile(QProcess::nullDevice());
        bus_.start(QStringLiteral("dbus-daemon"),
                   {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        QByteArray address;
        while (!address.contains('\n')) {
            if (!bus_.waitForReadyRead(30000))
                throw std::runtime_error("the D-Bus session bus did not start");
            address += bus_.readAllStandardOutput();
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    }
    void TearDown() override {
        bus_.terminate();
        bus_.waitForFinished(10000);
    }

private:
    QTemporaryDir folder_;
    QProcess bus_;
};

[[maybe_unused]] ::testing::Environment* const bus =
    ::testing::AddGlobalTestEnvironment(new PrivateBus);

// org.freedesktop.Notifications as a desktop offers it, on a connection of its own; it records
// every notice it is given.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName, appIcon, summary, body;
        uint replacesId = 0;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };
    QList<Call> calls;

    FakeNotifications() {
        QDBusConnection connection = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), kConnection);
        if (!connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                       QDBusConnection::ExportAllSlots) ||
            !connection.registerService(kService))
            throw std::runtime_error("cannot offer the fake notification service: " +
                                     connection.lastError().message().toStdString());
    }
    ~FakeNotifications() override { QDBusConnection::disconnectFromBus(kConnection); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        calls.append({appName, appIcon, summary, body, replacesId, actions, hints, expireTimeout});
        return static_cast<uint>(calls.size());
    }

private:
    static inline const QString kConnection = QStringLiteral("fake-notifications");
};

QList<NoticeWindow*> noticeWindows() {
    QList<NoticeWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<NoticeWindow*>(widget); notice && notice->isVisible())
            found.append(notice);
    return found;
}

TEST(Notices, goToTheDesktopsNotificationServiceWhereItAnswers) {
    FakeNotifications service;
    DesktopNotices notices;
    notices.notify(QStringLiteral("メールを送信しました"),
                   QStringLiteral("宛先：hanako@example.jp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls.size() == 1; }, 10000));
    const FakeNotifications::Call& call = service.calls.first();
    EXPECT_EQ(call.appName, QStringLiteral("Fumikura"));
    EXPECT_EQ(call.appIcon, QStringLiteral("jp.fumikura.Fumikura"));
    EXPECT_EQ(call.summary, QStringLiteral("メールを送信しました"));
    EXPECT_EQ(call.body, QStringLiteral("宛先：hanako@example.jp"));
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_TRUE(call.actions.isEmpty()); // nothing to click
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("jp.fumikura.Fumikura"));
    EXPECT_EQ(call.expireTimeout, 5000);

    // Once the service's answer is in, the program shows nothing of its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notices.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, 10000));
    EXPECT_TRUE(noticeWindows().isEmpty());
}

TEST(Notices, withoutTheServiceAWindowOfTheProgramsOwnShowsItWithoutTakingTheFocus) {
    // The user is typing in a window of the program.
    QLineEdit typing;
    typing.resize(600, 400);
    typing.show();
    typing.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typing));

    DesktopNotices notices;
    notices.notify(QStringLiteral("メールを送信しました"),
                   QStringLiteral("宛先：hanako@example.jp\n添付ファイル：写真.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeWindows().size() == 1; }, 10000));
    QPointer<NoticeWindow> notice = noticeWindows().first();
    EXPECT_EQ(notice->titleLabel->text(), QStringLiteral("メールを送信しました"));
    EXPECT_EQ(notice->textLabel->text(),
              QStringLiteral("宛先：hanako@example.jp\n添付ファイル：写真.jpg"));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    // The focus stays where the user types; the notice sits in that window's bottom-right corner.
    EXPECT_EQ(QApplication::activeWindow(), &typing);
    QTest::keyClicks(&typing, QStringLiteral("abc"));
    EXPECT_EQ(typing.text(), QStringLiteral("abc"));
    const QRect area = typing.geometry();
    EXPECT_EQ(notice->geometry().right(), area.right() - 12);
    EXPECT_EQ(notice->geometry().bottom(), area.bottom() - 12);
    EXPECT_LT(notice->height(), area.height());

    // It goes by itself, kShownFor after it came.
    EXPECT_TRUE(notice->closeTimer->isActive());
    EXPECT_TRUE(notice->closeTimer->isSingleShot());
    EXPECT_EQ(notice->closeTimer->interval(), 5000);
    notice->closeTimer->start(0); // its time has come
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 10000));

    // A click closes one at once; a newer notice takes the place of an older one.
    notices.notify(QStringLiteral("一"), QStringLiteral("一つ目"));
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeWindows().size() == 1; }, 10000));
    notice = noticeWindows().first();
    notices.notify(QStringLiteral("二"), QStringLiteral("二つ目"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeWindows().size() == 1; }, 10000));
    notice = noticeWindows().first();
    EXPECT_EQ(notice->textLabel->text(), QStringLiteral("二つ目"));
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 10000));
}

TEST(Notices, aNoticeGivenBeforeTheWindowIsShownSitsOverItOnceItIs) {
    // As when the main window restores a draft while it loads: no window of the program is
    // visible yet when the notice comes, and the window is shown in the same turn of the loop.
    QLineEdit window;
    window.resize(600, 400);
    QPointer<NoticeWindow> notice =
        new NoticeWindow(QStringLiteral("下書きを元に戻しました"), QStringLiteral("本文"));
    notice->show();
    window.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notice->geometry().bottom() == window.geometry().bottom() - 12; }, 5000))
        << notice->geometry().bottom() << " " << window.geometry().bottom();
    EXPECT_EQ(notice->geometry().right(), window.geometry().right() - 12);
    notice->close();
}

} // namespace

#include "NoticeTest.moc"
