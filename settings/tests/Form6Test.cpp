// The settings window: its controls, the save that writes the two install-folder files as a pair
// and closes the window, the save's failures on real file systems, and the saved values taking
// effect at the next send.

#include "Form6.h"

#include "Caption.h"
#include "Form3.h"
#include "HostileFiles.h"
#include "Look.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "SmallDisk.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fumikura;
using fumikura::testing::HangGuard;
using fumikura::testing::SmallDisk;
using fumikura::testing::TestPlatform;

namespace {

// Shared fixture: a TestPlatform whose drive and error list the tests inspect, and a WindowSet
// built over it that shows, finds and closes windows; platform_ is declared first so it exists
// when windows_ is built.
class Form6Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The install folder must exist for a save to succeed; one test removes it to see the save
        // stop at its first file.
        platform_.drivePaths().makeFolder(paths::kInstallFolder);
        windows_.show<Form6>();
        // The window must be active before tests send clicks and keys to it; a failure here ends
        // the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    // Looked up on each call, because a save or a close takes the window away and a later show
    // makes a new one.
    Form6* form() const { return windows_.find<Form6>(); }
    QByteArray fileBytes(QStringView windowsPath) const {
        QFile file(platform_.drivePaths().localPath(windowsPath));
        // A file that cannot be opened reads as the marker <missing>, so tests compare absent and
        // present files the same way.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Fills both boxes and clicks the confirm button as a user would; the caller checks what the
    // save did.
    void save(const QString& server, const QString& address) {
        form()->Text1->setText(server);
        form()->Text2->setText(address);
        QTest::mouseClick(form()->Command1, Qt::LeftButton);
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(Form6Test, controlsHaveTheirPlacesFontsAndFaces) {
    // Each control's object name with the geometry it must have, given in twips and turned by
    // twips() into the QRect that geometry() must equal.
    const std::pair<const char*, QRect> layout[] = {
        {"Label1", twips(120, 240, 2415, 375)},     {"Text1", twips(960, 600, 3615, 375)},
        {"Label5", twips(240, 960, 975, 375)},      {"Label3", twips(1320, 960, 3495, 375)},
        {"Label2", twips(120, 1320, 2535, 495)},    {"Text2", twips(960, 1800, 3615, 375)},
        {"Label6", twips(240, 2160, 975, 375)},     {"Label4", twips(1320, 2160, 3495, 255)},
        {"Command1", twips(2160, 2400, 1335, 975)}, {"Command2", twips(4200, 0, 495, 495)},
        {"Command3", twips(3840, 2520, 855, 735)},
    };
    for (const auto& [name, geometry] : layout) {
        // Controls are found by object name, so each needs it set; a missing one stops the test
        // with its name printed.
        const QWidget* control = form()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(form()->size(), QSize(312, 213));
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Fumikura"));

    // The server's heading is the one italic caption; the address's is bold and upright.
    EXPECT_EQ(form()->Label1->text(), QStringLiteral("SMTPサーバ名"));
    EXPECT_TRUE(form()->Label1->font().italic());
    EXPECT_EQ(form()->Label1->font().weight(), QFont::Normal);
    // Point sizes are fractional, so they are compared as doubles rather than as whole points.
    EXPECT_DOUBLE_EQ(form()->Label1->font().pointSizeF(), 15.75);
    EXPECT_EQ(form()->Label2->text(), QStringLiteral("メールアドレス"));
    EXPECT_FALSE(form()->Label2->font().italic());
    EXPECT_EQ(form()->Label2->font().weight(), QFont::Bold);
    for (const Caption* now : {form()->Label5, form()->Label6}) {
        EXPECT_EQ(now->text(), QStringLiteral("現在："));
        EXPECT_DOUBLE_EQ(now->font().pointSizeF(), 14.25);
        // Both "current" captions use kPopFont, unlike the headings above them.
        EXPECT_EQ(now->font().family(), kPopFont);
    }
    // Faces are compared as QImage pixels against the named artwork, since the face and the
    // artwork are separate pixmap objects.
    EXPECT_EQ(form()->Command1->face().toImage(),
              artwork(QStringLiteral("face-confirm")).toImage());
    EXPECT_EQ(form()->Command2->face().toImage(),
              artwork(QStringLiteral("face-close-small")).toImage());
    EXPECT_EQ(form()->Command3->face().toImage(),
              artwork(QStringLiteral("face-close-large")).toImage());
}

TEST_F(Form6Test, focusStartsInTheServerBoxAndTabVisitsTheBoxesThenTheButtons) {
    EXPECT_EQ(QApplication::focusWidget(), form()->Text1);
    for (const QWidget* next :
         {static_cast<QWidget*>(form()->Text2), static_cast<QWidget*>(form()->Command1),
          static_cast<QWidget*>(form()->Command2), static_cast<QWidget*>(form()->Command3),
          static_cast<QWidget*>(form()->Text1)}) {
        // Each Tab goes to whatever holds focus now, so the order is followed as the user meets
        // it, ending back at the server box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next);
    }
    // Neither Enter nor Esc presses a button.
    form()->Text1->setText(QStringLiteral("abc"));
    QTest::keyClick(form()->Text1, Qt::Key_Return);
    QTest::keyClick(form()->Text1, Qt::Key_Escape);
    // The very same window is still open, so neither key closed it.
    EXPECT_EQ(windows_.find<Form6>(), form());
    // No server file exists, so neither key started a save either.
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("<missing>"));
}

TEST_F(Form6Test, saveWritesBothFilesByteForByteThenCloses) {
    // An empty address is still saved: its file holds only the line end.
    save(QStringLiteral("abc"), QString());
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("\x61\x62\x63\x0D\x0A"));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("\x0D\x0A"));
    // A successful save closes the window and reports no error.
    EXPECT_EQ(windows_.find<Form6>(), nullptr);
    EXPECT_TRUE(platform_.errors.isEmpty());

    // Reopened, the window shows the saved values, current and in the boxes.
    Form6& reopened = windows_.show<Form6>();
    // Label3 shows the saved server as current, and the server box starts with the same value.
    EXPECT_EQ(reopened.Label3->text(), QStringLiteral("abc"));
    EXPECT_EQ(reopened.Text1->text(), QStringLiteral("abc"));
    EXPECT_EQ(reopened.Label4->text(), QString());

    // A second save in the same run replaces both files.
    save(QStringLiteral("smtp.example.ne.jp"), QStringLiteral("太郎@example.jp"));
    // The second save's bytes replace the first save's rather than being added after them.
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("smtp.example.ne.jp\r\n"));
    // The kanji of the address are written as their code page 932 bytes, followed by CR LF.
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("\x91\xBE\x98\x59@example.jp\r\n"));
}

TEST_F(Form6Test, savedValuesAreTheCurrentValuesAtTheNextStart) {
    save(QStringLiteral("smtp.example.ne.jp"), QStringLiteral("hanako@example.jp"));
    // A second WindowSet over the same platform reads the saved files as a fresh start of the
    // program would.
    WindowSet restarted(platform_);
    restarted.start();
    Form6& settings = restarted.reach<Form6>();
    // Both labels show the values saved before the restart.
    EXPECT_EQ(settings.Label3->text(), QStringLiteral("smtp.example.ne.jp"));
    EXPECT_EQ(settings.Label4->text(), QStringLiteral("hanako@example.jp"));
}

TEST_F(Form6Test, aCurrentFileThatCannotBeReadSaysWhyAndASaveReplacesIt) {
    // Missing files set nothing, and nothing is wrong.
    EXPECT_EQ(form()->currentServerProblem(), QString());
    EXPECT_EQ(form()->currentAddressProblem(), QString());
    // Closed so that the next show reads the two files afresh after they are replaced below.
    windows_.close<Form6>();

    const QString server = platform_.drivePaths().localPath(paths::kServerFileWritten);
    const QString address = platform_.drivePaths().localPath(paths::kAddressFile);
    // A named pipe where the server file goes: opening it for reading would wait for a writer, so
    // the window must judge it by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(server).constData(), 0600), 0);
    {
        QFile huge(address);
        // A 100 MB file of zero bytes with no CR, far past the length the first line may have.
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(100 << 20));
    }
    Form6* settings = nullptr;
    {
        const HangGuard guard;
        // Only the show runs inside the guard, since that is where both odd files are read.
        settings = &windows_.show<Form6>();
    }
    // Neither file gives a value; each problem names its path and asks the user to enter the value
    // again in 設定 and save.
    EXPECT_EQ(settings->currentServer(), QString());
    EXPECT_EQ(settings->currentServerProblem(),
              QStringLiteral("設定ファイル「%1」は名前付きパイプ（FIFO）で、通常のファイルではない"
                             "ため読み込みません。「設定」で送信（SMTP）サーバー名を入力し直して、"
                             "保存してください。")
                  .arg(server));
    EXPECT_EQ(settings->currentAddress(), QString());
    EXPECT_EQ(settings->currentAddressProblem(),
              QStringLiteral("設定ファイル「%1」は壊れています（1行目が4096バイトを超えています）。"
                             "「設定」であなたのメールアドレスを入力し直して、保存してください。")
                  .arg(address));

    // A save replaces the pipe and the huge file with ordinary files, after which both values read
    // back with no problem.
    save(QStringLiteral("smtp.example.jp"), QStringLiteral("taro@example.jp"));
    ASSERT_EQ(windows_.find<Form6>(), nullptr);
    Form6& reopened = windows_.show<Form6>();
    EXPECT_EQ(reopened.currentServer(), QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(reopened.currentServerProblem(), QString());
    EXPECT_EQ(reopened.currentAddress(), QStringLiteral("taro@example.jp"));
    EXPECT_EQ(reopened.currentAddressProblem(), QString());
}

TEST_F(Form6Test, missingInstallFolderStopsTheSaveAtTheFirstFile) {
    // The install folder is removed, so the server file, written first, has no folder to go into.
    QDir(platform_.drivePaths().localPath(paths::kInstallFolder)).removeRecursively();
    save(QStringLiteral("abc"), QStringLiteral("x@example.jp"));
    // Exactly one error is shown, naming the server file and saying its folder is missing.
    ASSERT_EQ(platform_.errors.size(), 1);
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("smpt.txt")));
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("がありません")));
    // The failed save does not create the folder itself.
    EXPECT_FALSE(QFileInfo::exists(platform_.drivePaths().localPath(paths::kInstallFolder)));
    // The save did not reach its closing step: what was typed is still there.
    ASSERT_NE(windows_.find<Form6>(), nullptr);
    EXPECT_EQ(form()->Text1->text(), QStringLiteral("abc"));
}

TEST_F(Form6Test, anAddressFileThatCannotBeReplacedLeavesBothFilesAsTheyWere) {
    const QString addressFile = platform_.drivePaths().localPath(paths::kAddressFile);
    // Each case prepares a different way for the address file to refuse the new value, with the
    // reason the message must contain.
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"読み取り専用",
         [&] {
             platform_.writeFile(paths::kAddressFile.toString(), "old@example.jp\r\n");
             // The file stays readable but is no longer writable by its owner.
             QFile::setPermissions(addressFile, QFileDevice::ReadOwner);
         }},
        // The server file has taken its place when the address file is refused: it is put back.
        {"同じ名前のフォルダーがあります", [&] { QDir().mkpath(addressFile); }},
    };
    for (const auto& [reason, prepare] : failures) {
        // Cleared so each case counts only its own error.
        platform_.errors.clear();
        // The old server file is written before each case, so its bytes can be checked after the
        // failed save.
        platform_.writeFile(paths::kServerFileWritten.toString(), "old.example.jp\r\n");
        prepare();
        // Read after prepare(), so the comparison holds whatever each case left in the address
        // file's place.
        const QByteArray oldAddress = fileBytes(paths::kAddressFile);
        save(QStringLiteral("new.example.jp"), QStringLiteral("new@example.jp"));
        ASSERT_EQ(platform_.errors.size(), 1) << reason;
        const QString& error = platform_.errors.first();
        EXPECT_TRUE(error.contains(QStringLiteral("Ma.txt"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << error.toStdString();
        // The message closes by telling the user that no setting was changed.
        EXPECT_TRUE(error.endsWith(QStringLiteral("設定は何も変更されていません。")))
            << error.toStdString();
        // The server file holds its old bytes whichever way the address file refused.
        EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("old.example.jp\r\n"));
        EXPECT_EQ(fileBytes(paths::kAddressFile), oldAddress);
        EXPECT_NE(windows_.find<Form6>(), nullptr);
        // Write permission is given back so the file can be removed before the next case.
        QFile::setPermissions(addressFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(addressFile);
    }
}

TEST_F(Form6Test, aFullOrReadOnlyDiskLeavesBothFilesByteForByteAndSaysNothingChanged) {
    // The SmallDisk below is mounted over this folder, so both settings files live on it.
    const QString folder = platform_.drivePaths().localPath(paths::kInstallFolder);
    struct Case {
        const char* name;
        // Makes the disk full, partly full or read-only, returning false when that cannot be done.
        std::function<bool(SmallDisk&)> make;
        QString file, reason;
    } const cases[] = {
        {"full", [](SmallDisk& disk) { return disk.fill(); }, QStringLiteral("smpt.txt"),
         QStringLiteral("ディスクの空きが足りません")},
        // Room for the new server file, none for the address file after it.
        {"room for one file", [](SmallDisk& disk) { return disk.fill(4096); },
         QStringLiteral("Ma.txt"), QStringLiteral("ディスクの空きが足りません")},
        {"read-only", [](SmallDisk& disk) { return disk.makeReadOnly(); },
         QStringLiteral("smpt.txt"), QStringLiteral("読み取り専用")},
    };
    for (const Case& c : cases) {
        // A GTEST_SKIP here returns from the whole test, so the cases after this one are skipped
        // too.
        SmallDisk disk(folder, 64);
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        platform_.errors.clear();
        // Both old files are written before make() runs, while the disk still has room and can be
        // written.
        platform_.writeFile(paths::kServerFileWritten.toString(), "old.example.jp\r\n");
        platform_.writeFile(paths::kAddressFile.toString(), "\x91\xBE\x98\x59@example.jp\r\n");
        ASSERT_TRUE(c.make(disk)) << c.name;

        save(QStringLiteral("new.example.jp"), QStringLiteral("new@example.jp"));
        ASSERT_EQ(platform_.errors.size(), 1) << c.name;
        const QString& error = platform_.errors.first();
        // The file named is the one whose write failed: the server file when nothing fits, the
        // address file when only one file fits.
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("設定は何も変更されていません。")))
            << error.toStdString();
        EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("old.example.jp\r\n"));
        EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("\x91\xBE\x98\x59@example.jp\r\n"));
        // Nothing of the save is left behind.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("filler"));
        left.sort();
        EXPECT_EQ(left, (QStringList{QStringLiteral("Ma.txt"), QStringLiteral("smpt.txt")}))
            << c.name;
        // The window stays with what was typed, for another try.
        ASSERT_NE(windows_.find<Form6>(), nullptr);
        // The server box still holds what was typed, because the save stopped before closing the
        // window.
        EXPECT_EQ(form()->Text1->text(), QStringLiteral("new.example.jp"));
    }
}

TEST_F(Form6Test, valueTheFileCannotHoldIsRefusedAndNothingIsWritten) {
    platform_.writeFile(paths::kServerFileWritten.toString(), "old.example.jp\r\n");
    // The address holds a character code page 932 lacks, so the save is refused before either file
    // is written.
    save(QStringLiteral("new.example.jp"), QStringLiteral("\U00020BB7@example.jp"));
    ASSERT_EQ(platform_.errors.size(), 1);
    // The error quotes the refused character itself.
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("\U00020BB7")));
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("old.example.jp\r\n"));
    // No address file appears, and the server file above keeps its old bytes.
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("<missing>"));
    EXPECT_NE(windows_.find<Form6>(), nullptr);
}

// The three ways to close the settings window without saving: both close buttons and the frame.
const std::function<void(Form6*)> kClosers[] = {
    [](Form6* f) { QTest::mouseClick(f->Command2, Qt::LeftButton); },
    [](Form6* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); },
    [](Form6* f) { f->close(); },
};

TEST_F(Form6Test, eitherCloseButtonAndTheFrameDiscardEverything) {
    // Each closer runs on a window freshly shown, with a value put into a label and a box first.
    for (const auto& close : kClosers) {
        Form6& shown = windows_.show<Form6>();
        shown.Label3->setText(QStringLiteral("server"));
        shown.Text1->setText(QStringLiteral("typed"));
        close(&shown);
        EXPECT_EQ(windows_.find<Form6>(), nullptr);
        // A new window starts empty: the closed one kept nothing, and no file was saved to fill
        // it.
        Form6& fresh = windows_.show<Form6>();
        EXPECT_TRUE(fresh.Label3->text().isEmpty());
        EXPECT_TRUE(fresh.Text1->text().isEmpty());
    }
    // None of the three closers wrote the server file.
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("<missing>"));
}

// The program as the user starts it, with a server and an address saved: what the send uses.
class SettingsInUseTest : public ::testing::Test {
protected:
    // Both files are written before start(), so the program begins with a saved server and
    // address.
    void SetUp() override {
        platform_.writeFile(paths::kServerFileWritten.toString(), kServer);
        platform_.writeFile(paths::kAddressFile.toString(), kAddress);
        windows_.start();
    }
    QByteArray fileBytes(QStringView windowsPath) const {
        QFile file(platform_.drivePaths().localPath(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The server and the sender of a mail sent from the main window now.
    std::pair<QString, QString> send() {
        // Form3 is the main window; the mail is sent with its Command1 and recorded by the
        // platform.
        Form3& main = *windows_.find<Form3>();
        main.Text1->setText(QStringLiteral("hanako@example.jp"));
        // A new letter each time: the very same one would be asked about first.
        main.Text5->setText(QStringLiteral("件名 %1").arg(platform_.sentMails().size()));
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        const QList<Mail> sent = platform_.sentMails();
        // When no mail was recorded, a marker pair makes the comparison show that nothing was
        // sent.
        if (sent.isEmpty())
            return {QStringLiteral("<nothing sent>"), QString()};
        // The last recorded mail is the one just sent.
        return {sent.last().server, sent.last().sender};
    }

    // An address in code page 932 with kanji, to come back byte for byte.
    static constexpr const char* kServer = "smtp.example.jp\r\n";
    static constexpr const char* kAddress = "\x91\xBE\x98\x59@example.jp\r\n";
    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(SettingsInUseTest, aSavedValueIsUsedByTheNextSendWithoutARestart) {
    // The first send uses the saved files, with the address decoded from code page 932.
    EXPECT_EQ(send(),
              std::make_pair(QStringLiteral("smtp.example.jp"), QStringLiteral("太郎@example.jp")));
    Form6& settings = windows_.show<Form6>();
    // A server with a port after a colon is kept and used as typed.
    settings.Text1->setText(QStringLiteral("new.example.jp:587"));
    settings.Text2->setText(QStringLiteral("hanako@example.jp"));
    QTest::mouseClick(settings.Command1, Qt::LeftButton);
    // The save closed the window, so its values are in the files before the next send.
    ASSERT_EQ(windows_.find<Form6>(), nullptr);
    EXPECT_EQ(send(), std::make_pair(QStringLiteral("new.example.jp:587"),
                                     QStringLiteral("hanako@example.jp")));
    // Any errors are printed, one per line, when the check fails.
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join('\n').toStdString();
}

TEST_F(SettingsInUseTest, closingTheWindowWithoutSavingChangesNothingTheSendUses) {
    for (const auto& close : kClosers) {
        Form6& shown = windows_.show<Form6>();
        shown.Text1->setText(QStringLiteral("typed.example.jp"));
        // The address box is emptied too, so a close that saved would change both values.
        shown.Text2->setText(QString());
        close(&shown);
        ASSERT_EQ(windows_.find<Form6>(), nullptr);
        // Each close leaves the send using the values saved at start.
        EXPECT_EQ(send(), std::make_pair(QStringLiteral("smtp.example.jp"),
                                         QStringLiteral("太郎@example.jp")));
    }
    // Both files still hold the exact bytes written in SetUp.
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray(kServer));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray(kAddress));
}

TEST_F(SettingsInUseTest, saveOnAFreshWindowWithoutTypingKeepsWhatIsSaved) {
    // Neither the window of the start nor one made afresh, with no value offered or an empty
    // offer, changes what is saved.
    const std::function<void()> before[] = {
        [] {},
        [&] { windows_.close<Form6>(); },
        [&] {
            // Documents files holding only a line end offer an empty value, which must not empty
            // the boxes.
            platform_.writeFile(paths::kDocumentsServerFile.toString(), "\r\n");
            platform_.writeFile(paths::kDocumentsAddressFile.toString(), "\r\n");
            // Closed so the next show reads the documents files just written.
            windows_.close<Form6>();
        },
    };
    for (const auto& prepare : before) {
        prepare();
        Form6& settings = windows_.show<Form6>();
        // Each time the boxes start with the saved values.
        EXPECT_EQ(settings.Text1->text(), QStringLiteral("smtp.example.jp"));
        EXPECT_EQ(settings.Text2->text(), QStringLiteral("太郎@example.jp"));
        // Saving without typing writes back the same bytes as before.
        QTest::mouseClick(settings.Command1, Qt::LeftButton);
        ASSERT_EQ(windows_.find<Form6>(), nullptr);
        EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray(kServer));
        EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray(kAddress));
    }
    EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join('\n').toStdString();
}

TEST_F(SettingsInUseTest, aValueOfferedInTheDocumentsFolderIsWhatTheBoxStartsWith) {
    // A documents file with a value is offered in the server box.
    platform_.writeFile(paths::kDocumentsServerFile.toString(), "offered.example.jp\r\n");
    // The window of the start is closed so the reopened one reads the new offer.
    windows_.close<Form6>();
    Form6& settings = windows_.show<Form6>();
    // The label still shows the saved server as current, while the box shows the offered one.
    EXPECT_EQ(settings.Label3->text(), QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(settings.Text1->text(), QStringLiteral("offered.example.jp"));
    // With no address offered, the address box keeps the saved value.
    EXPECT_EQ(settings.Text2->text(), QStringLiteral("太郎@example.jp"));
}

} // namespace
