#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace fumikura {

// Compiled-in artwork, by its name in the assets folder without the extension
// ("face-close-small"). Throws std::logic_error when the build did not compile it in.
QPixmap artwork(const QString& name);

// Compiled-in artwork kept compressed (the large title art, which is shown for a moment only),
// by file name ("splash.jpg"). Safe to call from any thread. Throws std::logic_error when the
// build did not compile it in.
QImage decodeArtwork(const QString& fileName);

} // namespace fumikura
