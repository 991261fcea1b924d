/*
 * Gives the module search folders: the program's own folder, then FUMIKURA_MODULE_DIR resolved
 * against it.
 */
#include "Modules.h"

#include <QCoreApplication>
#include <QDir>

namespace fumikura {

QStringList moduleFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    return {program,
            QDir::cleanPath(program + QLatin1Char('/') + QStringLiteral(FUMIKURA_MODULE_DIR))};
}

} // namespace fumikura
