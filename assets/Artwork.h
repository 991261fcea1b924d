#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace fumikura {

// Every picture is drawn twice: at its laid-out size, and with twice the pixels for screens
// scaled to 200 % ("name@2x"). The functions below pick for a device pixel ratio: the 1× picture
// at a ratio of 1 or less, the 2× one at exactly 2, and at any other ratio (125 %, 150 %, 300 %)
// the 2× one scaled smoothly to the device pixels of that ratio, so that the window system never
// has to stretch or shrink a picture pixel by pixel. The result always has the picture's logical
// size (its deviceIndependentSize()).

// The device pixel ratio the pictures are made for: the highest of the application's screens
// (1 before there is an application).
qreal artworkPixelRatio();

// Compiled-in artwork, by its name in the assets folder without the extension
// ("face-close-small"), for `devicePixelRatio`, or for artworkPixelRatio(). Throws
// std::logic_error when the build did not compile it in.
QPixmap artwork(const QString& name, qreal devicePixelRatio);
QPixmap artwork(const QString& name);

// The compiled-in picture `name` as an icon: at 1×, and at 2× too where a screen is scaled
// (artworkPixelRatio() above 1), from which the window system takes the size it needs.
QIcon artworkIcon(const QString& name);

// Compiled-in artwork kept compressed (the large title art, which is shown for a moment only),
// by file name ("splash.jpg"), for `devicePixelRatio` as artwork() picks. Safe to call from any
// thread. Throws std::logic_error when the build did not compile it in.
QImage decodeArtwork(const QString& fileName, qreal devicePixelRatio = 1);

} // namespace fumikura
