/*
 * Tests how DrivePaths maps C: paths written the Windows way onto a folder on the local disk that
 * serves as drive C. The fixture builds a DrivePaths over a fresh QTemporaryDir, and touch()
 * creates empty files in a chosen letter case, so lookups can be checked against entries that
 * already exist. The cases cover a path kept as the caller spelled it when nothing exists,
 * case-insensitive matching with an exact spelling preferred, refusal of other drives and of a
 * bare drive letter, folder creation, and the per-user root taken from XDG_DATA_HOME.
 */
#include "DrivePaths.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace fumikura;

namespace {

class DrivePathsTest : public ::testing::Test {
protected:
    void touch(const QString& relative) {
        const QString path = root_.filePath(relative);
        // Parent folders are made first, so a path several levels deep can be created in one call;
        // mkpath also succeeds when they already exist.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Opening for writing creates the empty file, which is closed when QFile leaves scope; a
        // failed ASSERT here returns from touch() only.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir root_;
    // Declared after root_ because members are built in declaration order, so the temporary folder
    // exists before DrivePaths takes its path.
    DrivePaths drive_{root_.path()};
};

TEST_F(DrivePathsTest, newPathTakesTheCallersSpelling) {
    // With nothing on disk, each component keeps the caller's spelling and backslashes become
    // slashes under the root.
    EXPECT_EQ(drive_.localPath(paths::kServerFileWritten),
              root_.path() + QStringLiteral("/Program Files/Fumikura Ver.6/smpt.txt"));
    EXPECT_EQ(drive_.localPath(u"c:\\My Documents\\My Softs\\MA.txt"),
              root_.path() + QStringLiteral("/My Documents/My Softs/MA.txt"));
}

TEST_F(DrivePathsTest, existingEntriesMatchRegardlessOfLetterCase) {
    touch(QStringLiteral("program files/FUMIKURA VER.6/smpt.txt"));
    EXPECT_EQ(drive_.localPath(paths::kServerFileRead),
              root_.path() + QStringLiteral("/program files/FUMIKURA VER.6/smpt.txt"));
}

TEST_F(DrivePathsTest, exactSpellingWinsOverAnotherCase) {
    touch(QStringLiteral("Program Files/Fumikura Ver.6/SMPT.TXT"));
    // Two entries differ only in case; the one spelled like the requested path is chosen over the
    // other.
    touch(QStringLiteral("Program Files/Fumikura Ver.6/Smpt.txt"));
    EXPECT_EQ(drive_.localPath(paths::kServerFileRead),
              root_.path() + QStringLiteral("/Program Files/Fumikura Ver.6/Smpt.txt"));
}

TEST_F(DrivePathsTest, onlyDriveCIsKnown) {
    EXPECT_THROW(drive_.localPath(u"D:\\x.txt"), std::invalid_argument);
    EXPECT_THROW(drive_.localPath(u"relative\\x.txt"), std::invalid_argument);
    // A drive letter with no path after it is refused like another drive or a relative path.
    EXPECT_THROW(drive_.localPath(u"C:"), std::invalid_argument);
}

TEST_F(DrivePathsTest, makeFolderCreatesTheInstallFolderOnly) {
    ASSERT_TRUE(drive_.makeFolder(paths::kInstallFolder));
    EXPECT_TRUE(QFileInfo(root_.filePath(QStringLiteral("Program Files/Fumikura Ver.6"))).isDir());
    // Only the named folder is made; other folders of the drive stay absent.
    EXPECT_FALSE(QFileInfo::exists(root_.filePath(QStringLiteral("My Documents"))));
}

TEST(DrivePathsForUser, driveCLivesUnderTheUsersDataDirectory) {
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // The variable points at the temporary folder only while forUser() reads it, and is put back
    // before the check.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString root = DrivePaths::forUser().driveRoot();
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(root, data.path() + QStringLiteral("/fumikura/drive_c"));
}

} // namespace
