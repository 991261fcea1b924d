// The start-up: the settings files reach the settings window, the splash shows in front of the
// main window and closes itself 1.5 s after it was made.

#include "DrivePaths.h"
#include "Form1.h"
#include "Form3.h"
#include "Form6.h"
#include "QtPrinters.h"
#include "TestNames.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

// nullopt means the file is not written at all. An empty QByteArray means it is written but empty,
// as the "empty file" case uses.
struct Files {
    std::optional<QByteArray> server = {}, address = {}, documentsServer = {},
                              documentsAddress = {};
};
// The texts expected in the settings window's two labels and two edit boxes. A field left out is
// expected to be empty.
struct Expected {
    QString label3 = {}, label4 = {}, text1 = {}, text2 = {};
};
struct StartupCase {
    const char* name;
    Files files;
    Expected expected;
};

// Without a value offered in the documents folder, the edit boxes start from the current values.
const StartupCase kStartupCases[] = {
    {"no files at all", {}, {}},
    {"server file only",
     {.server = "smtp.example.ne.jp\r\n"},
     {.label3 = "smtp.example.ne.jp", .text1 = "smtp.example.ne.jp"}},
    {"address file only",
     {.address = "taro@example.jp\r\n"},
     {.label4 = "taro@example.jp", .text2 = "taro@example.jp"}},
    {"several lines",
     {.server = "first\r\nsecond\r\n", .address = "\r\nsecond\r\n"},
     {.label3 = "first", .text1 = "first"}},
    {"lone LF belongs to the value", {.server = "a\nb\r\n"}, {.label3 = "a\nb", .text1 = "a\nb"}},
    {"no CR at all", {.server = "no line end"}, {.label3 = "no line end", .text1 = "no line end"}},
    {"Shift_JIS kana and kanji",
     {.server = "\x83\x81\x81\x5B\x83\x8B\x90\xDD\x92\xE8\r\n", .address = "\xB6\xC5\r\n"},
     {.label3 = QStringLiteral("メール設定"),
      .label4 = QStringLiteral("ｶﾅ"),
      .text1 = QStringLiteral("メール設定"),
      .text2 = QStringLiteral("ｶﾅ")}},
    {"invalid bytes",
     {.server = "x\x82\r\n"},
     {.label3 = QStringLiteral("x\uFFFD"), .text1 = QStringLiteral("x\uFFFD")}},
    {"empty file", {.server = QByteArray()}, {}},
    {"first line past the limit is broken",
     {.server = QByteArray(5000, 'a'), .address = "taro@example.jp\r\n"},
     {.label4 = "taro@example.jp", .text2 = "taro@example.jp"}},
    {"documents files fill the edit boxes",
     {.server = "smtp.example.ne.jp\r\n",
      .documentsServer = "docs.example.jp\r\nignored",
      .documentsAddress = "hanako@example.jp"},
     {.label3 = "smtp.example.ne.jp", .text1 = "docs.example.jp", .text2 = "hanako@example.jp"}},
    {"an empty offer is none",
     {.server = "smtp.example.ne.jp\r\n", .documentsServer = "\r\n"},
     {.label3 = "smtp.example.ne.jp", .text1 = "smtp.example.ne.jp"}},
};

// GoogleTest calls this to show a case by its name in failure output.
void PrintTo(const StartupCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupReads : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupReads, settingsFilesReachTheSettingsWindow) {
    const StartupCase& c = GetParam();
    TestPlatform platform;
    // Pairs each optional content with the drive path it is written to when present.
    const std::pair<const std::optional<QByteArray>*, QStringView> files[] = {
        {&c.files.server, paths::kServerFileWritten},
        {&c.files.address, paths::kAddressFile},
        {&c.files.documentsServer, paths::kDocumentsServerFile},
        {&c.files.documentsAddress, paths::kDocumentsAddressFile},
    };
    for (const auto& [bytes, path] : files)
        if (*bytes)
            platform.writeFile(path.toString(), **bytes);

    WindowSet windows(platform);
    windows.start();

    // The settings window is reached without being shown. The test checks its texts while it stays
    // hidden.
    Form6& settings = windows.reach<Form6>();
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.Label3->text(), c.expected.label3);
    EXPECT_EQ(settings.Label4->text(), c.expected.label4);
    EXPECT_EQ(settings.Text1->text(), c.expected.text1);
    EXPECT_EQ(settings.Text2->text(), c.expected.text2);
    EXPECT_TRUE(windows.find<Form3>()->isVisible());
    EXPECT_TRUE(platform.errors.isEmpty()) << platform.errors.join('\n').toStdString();
}

// Each instantiation is named from its case name through testName, so the case labels become test
// names.
INSTANTIATE_TEST_SUITE_P(Files, StartupReads, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) {
                             return fumikura::testing::testName(info.param.name);
                         });

// A folder stands where the server file is read. Start-up still ends with the main window shown,
// the address label is filled, and the server label is empty.
TEST(Startup, folderInPlaceOfAFileReadsAsEmptyAndTheOtherFileStillCounts) {
    TestPlatform platform;
    QDir().mkpath(platform.drivePaths().localPath(paths::kServerFileRead));
    platform.writeFile(paths::kAddressFile.toString(), "taro@example.jp\r\n");
    WindowSet windows(platform);
    windows.start();
    EXPECT_EQ(windows.reach<Form6>().Label3->text(), QString());
    EXPECT_EQ(windows.reach<Form6>().Label4->text(), QStringLiteral("taro@example.jp"));
    EXPECT_TRUE(windows.find<Form3>()->isVisible());
}

// Start-up makes the install folder but writes no server file and makes no "C:\My Documents"
// folder.
TEST(Startup, createsTheInstallFolderAndNothingElse) {
    TestPlatform platform;
    WindowSet windows(platform);
    windows.start();
    const DrivePaths drive = platform.drivePaths();
    EXPECT_TRUE(QFileInfo(drive.localPath(paths::kInstallFolder)).isDir());
    EXPECT_FALSE(QFileInfo::exists(drive.localPath(paths::kServerFileWritten)));
    EXPECT_FALSE(QFileInfo::exists(drive.localPath(u"C:\\My Documents")));
}

// The file is written under kServerFileWritten, and its value still reaches Label3, so that
// written file is the one read at start-up.
TEST(Startup, serverFileWrittenInLowerCaseIsTheOneRead) {
    TestPlatform platform;
    platform.writeFile(paths::kServerFileWritten.toString(), "mail.example.jp\r\n");
    WindowSet windows(platform);
    windows.start();
    EXPECT_EQ(windows.reach<Form6>().Label3->text(), QStringLiteral("mail.example.jp"));
}

// Records the order in which the program's windows become visible.
class ShowRecorder : public QObject {
public:
    QStringList shown;
    // Records the object name of each top-level widget as it is shown. It returns false so that
    // every event still goes on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            shown.append(watched->objectName());
        return false;
    }
};

TEST(Splash, showsInFrontOfTheMainWindowAndClosesAfterItsTimer) {
    TestPlatform platform;
    WindowSet windows(platform);
    ShowRecorder recorder;
    // The filter is installed only around start(), so only the windows shown during start-up are
    // recorded.
    qApp->installEventFilter(&recorder);
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    windows.start();
    qApp->removeEventFilter(&recorder);

    Form1* splash = windows.find<Form1>();
    ASSERT_NE(splash, nullptr);
    // The main window is shown first and the splash after it, which leaves the splash in front.
    EXPECT_EQ(recorder.shown, (QStringList{"Form3", "Form1"}));
    EXPECT_TRUE(QTest::qWaitForWindowActive(splash));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::SplashScreen));
    EXPECT_EQ(splash->windowTitle(), QString());
    // The title art at its natural size, its top 16 pixels above the client area.
    EXPECT_EQ(splash->Image1->pixmap().size(), QSize(550, 436));
    // A y of -16 puts the top 16 pixels of the art above the client area.
    EXPECT_EQ(splash->Image1->geometry(), QRect(0, -16, 550, 436));

    // A click on the splash does nothing.
    QTest::mouseClick(splash, Qt::LeftButton);
    EXPECT_EQ(windows.find<Form1>(), splash);

    // find() returns nullptr as soon as the splash is closed, but the object may go only later.
    // The QPointer tells when it is actually destroyed.
    QPointer<Form1> watched(splash);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.find<Form1>() == nullptr; }, 10000));
    // The timer runs from before start(), so it covers the whole life of the splash and at least
    // the 1.5 s it stays.
    EXPECT_GE(sinceCreation.elapsed(), 1500);
    EXPECT_TRUE(windows.find<Form3>()->isVisible());
    // The closed splash is destroyed, not merely hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
}

TEST(Splash, closedThroughItsFrameEarlyLeavesTheMainWindowRunning) {
    TestPlatform platform;
    WindowSet windows(platform);
    windows.start();
    windows.find<Form1>()->close();
    EXPECT_EQ(windows.find<Form1>(), nullptr);
    // Waits 1.7 s, past the splash's 1.5 s. The main window must still be shown and no error
    // reported after the moment the splash's timer would have fired.
    QTest::qWait(1700); // past the moment its timer would have fired
    EXPECT_TRUE(windows.find<Form3>()->isVisible());
    EXPECT_TRUE(platform.errors.isEmpty());
}

TEST(Placement, windowsWithAFixedPlaceHaveTheirClientAreaThere) {
    TestPlatform platform;
    WindowSet windows(platform);
    windows.start();
    // For windows placed at a fixed spot, the client area starts there. The settings window is
    // checked for its size only.
    EXPECT_EQ(windows.find<Form1>()->geometry(), QRect(236, 178, 516, 415));
    EXPECT_EQ(windows.find<Form3>()->geometry(), QRect(4, 23, 699, 675));
    EXPECT_EQ(windows.reach<Form6>().size(), QSize(312, 213));
}

} // namespace
