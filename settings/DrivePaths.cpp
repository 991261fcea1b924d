#include "DrivePaths.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace fumikura {
namespace {

// The entry of `folder` that is `name` regardless of letter case, preferring the exact spelling;
// `name` itself when there is none (or the folder does not exist).
QString matchEntry(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!dir.exists() || dir.exists(name))
        return name;
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

DrivePaths::DrivePaths(QString driveRoot) : root_(QDir::cleanPath(std::move(driveRoot))) {}

DrivePaths DrivePaths::forUser() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return DrivePaths(data + QStringLiteral("/fumikura/drive_c"));
}

QString DrivePaths::localPath(QStringView windowsPath) const {
    if (windowsPath.size() < 3 || windowsPath.at(0).toUpper() != u'C' ||
        windowsPath.at(1) != u':' || windowsPath.at(2) != u'\\')
        throw std::invalid_argument("not a path on drive C:");

    QString local = root_;
    const auto components = windowsPath.sliced(3).split(u'\\', Qt::SkipEmptyParts);
    for (QStringView component : components)
        local += u'/' + matchEntry(local, component.toString());
    return local;
}

bool DrivePaths::makeFolder(QStringView windowsFolder) const {
    return QDir().mkpath(localPath(windowsFolder));
}

} // namespace fumikura
