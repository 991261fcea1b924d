// The settings window: its controls, the save that writes the two install-folder files and closes
// the window, the save's failures, and the values taking effect at the next start.

#include "Form6.h"

#include "Caption.h"
#include "Form3.h"
#include "Look.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

class Form6Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.drivePaths().makeFolder(paths::kInstallFolder);
        windows_.show<Form6>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    Form6* form() const { return windows_.find<Form6>(); }
    QByteArray fileBytes(QStringView windowsPath) const {
        QFile file(platform_.drivePaths().localPath(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void save(const QString& server, const QString& address) {
        form()->Text1->setText(server);
        form()->Text2->setText(address);
        QTest::mouseClick(form()->Command1, Qt::LeftButton);
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(Form6Test, controlsHaveTheirPlacesFontsAndFaces) {
    const std::pair<const char*, QRect> layout[] = {
        {"Label1", twips(120, 240, 2415, 375)},     {"Text1", twips(960, 600, 3615, 375)},
        {"Label5", twips(240, 960, 975, 375)},      {"Label3", twips(1320, 960, 3495, 375)},
        {"Label2", twips(120, 1320, 2535, 495)},    {"Text2", twips(960, 1800, 3615, 375)},
        {"Label6", twips(240, 2160, 975, 375)},     {"Label4", twips(1320, 2160, 3495, 255)},
        {"Command1", twips(2160, 2400, 1335, 975)}, {"Command2", twips(4200, 0, 495, 495)},
        {"Command3", twips(3840, 2520, 855, 735)},
    };
    for (const auto& [name, geometry] : layout) {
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
    EXPECT_DOUBLE_EQ(form()->Label1->font().pointSizeF(), 15.75);
    EXPECT_EQ(form()->Label2->text(), QStringLiteral("メールアドレス"));
    EXPECT_FALSE(form()->Label2->font().italic());
    EXPECT_EQ(form()->Label2->font().weight(), QFont::Bold);
    for (const Caption* now : {form()->Label5, form()->Label6}) {
        EXPECT_EQ(now->text(), QStringLiteral("現在："));
        EXPECT_DOUBLE_EQ(now->font().pointSizeF(), 14.25);
        EXPECT_EQ(now->font().family(), kPopFont);
    }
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next);
    }
    // Neither Enter nor Esc presses a button.
    form()->Text1->setText(QStringLiteral("abc"));
    QTest::keyClick(form()->Text1, Qt::Key_Return);
    QTest::keyClick(form()->Text1, Qt::Key_Escape);
    EXPECT_EQ(windows_.find<Form6>(), form());
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("<missing>"));
}

TEST_F(Form6Test, saveWritesBothFilesByteForByteThenCloses) {
    save(QStringLiteral("abc"), QString());
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("\x61\x62\x63\x0D\x0A"));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("\x0D\x0A"));
    EXPECT_EQ(windows_.find<Form6>(), nullptr);
    EXPECT_TRUE(platform_.errors.isEmpty());

    // Reopened, the window is empty: the saved values count from the next start only.
    Form6& reopened = windows_.show<Form6>();
    EXPECT_TRUE(reopened.Label3->text().isEmpty());
    EXPECT_TRUE(reopened.Text1->text().isEmpty());

    // A second save in the same run replaces both files.
    save(QStringLiteral("smtp.example.ne.jp"), QStringLiteral("太郎@example.jp"));
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("smtp.example.ne.jp\r\n"));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("\x91\xBE\x98\x59@example.jp\r\n"));
}

TEST_F(Form6Test, savedValuesAreTheCurrentValuesAtTheNextStart) {
    save(QStringLiteral("smtp.example.ne.jp"), QStringLiteral("hanako@example.jp"));
    WindowSet restarted(platform_);
    restarted.start();
    Form6& settings = restarted.reach<Form6>();
    EXPECT_EQ(settings.Label3->text(), QStringLiteral("smtp.example.ne.jp"));
    EXPECT_EQ(settings.Label4->text(), QStringLiteral("hanako@example.jp"));
}

TEST_F(Form6Test, missingInstallFolderStopsTheSaveAtTheFirstFile) {
    QDir(platform_.drivePaths().localPath(paths::kInstallFolder)).removeRecursively();
    save(QStringLiteral("abc"), QStringLiteral("x@example.jp"));
    ASSERT_EQ(platform_.errors.size(), 1);
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("smpt.txt")));
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("がありません")));
    EXPECT_FALSE(QFileInfo::exists(platform_.drivePaths().localPath(paths::kInstallFolder)));
    // The save did not reach its closing step: what was typed is still there.
    ASSERT_NE(windows_.find<Form6>(), nullptr);
    EXPECT_EQ(form()->Text1->text(), QStringLiteral("abc"));
}

TEST_F(Form6Test, failingAddressFileLeavesItsOldValueAndTheNewServer) {
    platform_.writeFile(paths::kAddressFile.toString(), "old@example.jp\r\n");
    const QString addressFile = platform_.drivePaths().localPath(paths::kAddressFile);
    QFile::setPermissions(addressFile, QFileDevice::ReadOwner);
    save(QStringLiteral("new.example.jp"), QStringLiteral("new@example.jp"));
    ASSERT_EQ(platform_.errors.size(), 1);
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("Ma.txt")));
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("読み取り専用")));
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("new.example.jp\r\n"));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("old@example.jp\r\n"));
    EXPECT_NE(windows_.find<Form6>(), nullptr);
}

TEST_F(Form6Test, valueTheFileCannotHoldIsRefusedAndNothingIsWritten) {
    platform_.writeFile(paths::kServerFileWritten.toString(), "old.example.jp\r\n");
    save(QStringLiteral("new.example.jp"), QStringLiteral("\U00020BB7@example.jp"));
    ASSERT_EQ(platform_.errors.size(), 1);
    EXPECT_TRUE(platform_.errors.first().contains(QStringLiteral("\U00020BB7")));
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("old.example.jp\r\n"));
    EXPECT_EQ(fileBytes(paths::kAddressFile), QByteArray("<missing>"));
    EXPECT_NE(windows_.find<Form6>(), nullptr);
}

TEST_F(Form6Test, eitherCloseButtonAndTheFrameDiscardEverything) {
    const std::function<void(Form6*)> closers[] = {
        [](Form6* f) { QTest::mouseClick(f->Command2, Qt::LeftButton); },
        [](Form6* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); },
        [](Form6* f) { f->close(); },
    };
    for (const auto& close : closers) {
        Form6& shown = windows_.show<Form6>();
        shown.Label3->setText(QStringLiteral("server"));
        shown.Text1->setText(QStringLiteral("typed"));
        close(&shown);
        EXPECT_EQ(windows_.find<Form6>(), nullptr);
        Form6& fresh = windows_.show<Form6>();
        EXPECT_TRUE(fresh.Label3->text().isEmpty());
        EXPECT_TRUE(fresh.Text1->text().isEmpty());
    }
    EXPECT_EQ(fileBytes(paths::kServerFileWritten), QByteArray("<missing>"));
}

} // namespace
