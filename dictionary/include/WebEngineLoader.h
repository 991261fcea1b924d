#pragma once

#include <QStringList>

namespace fumikura {

class WebEngine;

// The file name of the web engine module.
inline const QString kWebEngineModule = QStringLiteral("fumikura_webengine.so");

// Loads the module from the first of `folders` that holds one, at the first call, and returns its
// engine; later calls return the same engine, whatever folders they name. The module stays loaded
// for the life of the process. Throws Failure when no folder holds a module that loads.
WebEngine& loadWebEngine(const QStringList& folders);

} // namespace fumikura
