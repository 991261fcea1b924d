#pragma once

#include <QStringList>

namespace fumikura {

// The folders where the running program looks for its modules (the web engine, the mail
// module), in order: the program's own folder (the build tree, where ./run starts build/fumikura)
// and the install's module folder, lib/<triplet>/fumikura, found from the program's folder. No
// folder outside the program's own places is searched.
QStringList moduleFolders();

// The paths of the module file `fileName` in those of `folders` that hold one, in order.
QStringList modulePaths(const QStringList& folders, const QString& fileName);

// The reason to give when none of `folders` holds the module: the folders, named.
QString moduleMissingReason(const QStringList& folders);

} // namespace fumikura
