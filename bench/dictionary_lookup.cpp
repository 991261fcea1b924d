// The dictionary look-up's speed and memory, one run per process: the real main window (through
// the test platform) looks a word up on a stand-in HTTPS service on 127.0.0.1, either in the
// window's own program (fumikura-dictionary, as the program does) or in a lazily made in-process
// web view (the way it was done before), and measures
// - the time from the click on 辞書 to the page being painted (the page asks for "/painted" two
//   animation frames after its load), for the first look-up and for a second one in the open
//   window a second after the first page was painted;
// - the resident memory of the main program idle, after the look-ups (and of the dictionary
//   program with its browser's processes), and after the window was closed again.
//
// Usage: dictionary_lookup program|inprocess <fumikura-dictionary>; run on an X display
// (bench/dictionary_lookup.sh). Prints one line: mode first_ms second_ms idle_kib main_kib
// family_kib closed_kib.

#include "DictionaryProcess.h"
#include "DictionaryServer.h"
#include "Form3.h"
#include "Form7.h"
#include "PictureButton.h"
#include "Processes.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace fumikura;
using fumikura::testing::DictionaryServer;
using fumikura::testing::processFamily;
using fumikura::testing::residentKib;
using fumikura::testing::TestCertificates;
using fumikura::testing::TestPlatform;

namespace {

// Clicks 辞書 for `word` and returns the milliseconds until its page was painted.
double lookUp(WindowSet& windows, DictionaryServer& server, const QString& word) {
    QEventLoop loop;
    const auto connection =
        QObject::connect(&server, &DictionaryServer::requested, [&](const QByteArray& target) {
            if (target == "/painted")
                loop.quit();
        });
    QTimer::singleShot(60'000, &loop, [&] { loop.exit(1); });
    windows.find<Form3>()->Text2->setText(word);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(windows.find<Form3>()->Command7, Qt::LeftButton);
    const int failed = loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    if (failed) {
        std::fprintf(stderr, "the page for %s was not painted\n", qPrintable(word));
        std::exit(1);
    }
    return ms;
}

void settle(int ms) {
    QTest::qWait(ms);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dictionary_lookup program|inprocess <fumikura-dictionary>\n");
        return 2;
    }
    const bool ownProgram = QByteArray(argv[1]) == "program";
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    DictionaryServer server(TestCertificates::get().trusted, TestCertificates::get().trustedKey);
    server.paintBeacon = true;
    qputenv("FUMIKURA_DICTIONARY_TEST_HOST", server.host().toLatin1());

    TestPlatform platform;
    if (ownProgram)
        platform.dictionaryProgramPath = QString::fromLocal8Bit(argv[2]);
    WindowSet windows(platform);
    windows.show<Form3>();
    if (!QTest::qWaitForWindowExposed(windows.find<Form3>()))
        return 1;
    settle(2000);
    const long idle = residentKib(QCoreApplication::applicationPid());

    const double first = lookUp(windows, server, QStringLiteral("海"));
    // A user reads the page before asking for the next word. Asked for at once, the second word
    // would wait in the dictionary program's queue behind the frames of the page just painted
    // (some 28 ms here), which only measures that the first page had not finished drawing.
    settle(1000);
    const double second = lookUp(windows, server, QStringLiteral("山"));
    settle(2000);
    const long main = residentKib(QCoreApplication::applicationPid());
    // With the browser's processes: those under the dictionary program, or under this one.
    long total = ownProgram ? main : 0;
    qint64 program = 0;
    if (ownProgram)
        program = windows.find<Form7>()->process()->processId();
    for (qint64 pid : processFamily(ownProgram ? program : QCoreApplication::applicationPid()))
        total += residentKib(pid);

    windows.close<Form7>();
    (void)QTest::qWaitFor([&] { return program == 0 || residentKib(program) == 0; }, 10'000);
    settle(2000);
    const long closed = residentKib(QCoreApplication::applicationPid());
    std::printf("%s %.1f %.1f %ld %ld %ld %ld\n", argv[1], first, second, idle, main, total,
                closed);
    return 0;
}
