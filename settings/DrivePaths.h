#pragma once

#include <QString>
#include <QStringView>

namespace fumikura {

// The fixed Windows paths the program uses, as it spells them.
namespace paths {
inline constexpr QStringView kInstallFolder = u"C:\\Program Files\\Fumikura Ver.6\\";
// The server file is written as "smpt.txt" and read as "Smpt.txt"; case-insensitive matching makes
// both one file.
inline constexpr QStringView kServerFileWritten = u"C:\\Program Files\\Fumikura Ver.6\\smpt.txt";
inline constexpr QStringView kServerFileRead = u"C:\\Program Files\\Fumikura Ver.6\\Smpt.txt";
inline constexpr QStringView kAddressFile = u"C:\\Program Files\\Fumikura Ver.6\\Ma.txt";
inline constexpr QStringView kDocumentsServerFile = u"C:\\My Documents\\My Softs\\SMTP.txt";
inline constexpr QStringView kDocumentsAddressFile = u"C:\\My Documents\\My Softs\\MA.txt";
} // namespace paths

// Where "C:\" lives on this machine, and how a Windows path becomes a local one.
//
// Each component of the Windows path matches an existing entry regardless of letter case, as on the
// file system the paths were written for; a component with no such entry keeps the caller's
// spelling, so a new file takes the spelling of its writer.
class DrivePaths {
public:
    // `driveRoot` is the local folder that stands for "C:\".
    explicit DrivePaths(QString driveRoot);

    // "C:\" of the user: fumikura/drive_c under the user's data directory ($XDG_DATA_HOME, by
    // default ~/.local/share).
    static DrivePaths forUser();

    const QString& driveRoot() const { return root_; }

    // The local path for `windowsPath`, which must start with "C:\" (either letter case).
    // Throws std::invalid_argument for any other drive or form.
    QString localPath(QStringView windowsPath) const;

    // Creates the folder `windowsFolder` and its parents where missing, as an installer would.
    // Returns false when that is not possible.
    bool makeFolder(QStringView windowsFolder) const;

private:
    QString root_;
};

} // namespace fumikura
