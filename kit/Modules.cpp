/*
 * Lists the folders searched for program parts, finds which of them hold a given file, and words
 * the message shown when none do.
 */
#include "Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fumikura {

QStringList moduleFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    // The build-time folder is joined to the program's folder, and cleanPath folds any '..' or
    // doubled separator.
    return {program,
            QDir::cleanPath(program + QLatin1Char('/') + QStringLiteral(FUMIKURA_MODULE_DIR))};
}

QStringList modulePaths(const QStringList& folders, const QString& fileName) {
    QStringList paths;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    return paths;
}

QString moduleMissingReason(const QStringList& folders) {
    return folders.join(QStringLiteral("、")) + QStringLiteral(" に部品が見つかりません。");
}

} // namespace fumikura
