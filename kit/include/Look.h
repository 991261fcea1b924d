#pragma once

#include "Artwork.h" // the pictures every window shows come with the look

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QApplication;

namespace fumikura {

// Geometry is written in twips, as the layout tables give it: 15 twips to a pixel at 96 dpi.
constexpr int twips(int value) {
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}
constexpr QRect twips(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// The caption of every window but the splash.
inline const QString kCaption = QStringLiteral("Fumikura");

// The two font names the windows ask for. Neither is installed on Linux; installLook() maps them
// to Debian's fonts through Qt's font substitution, so the code keeps the names it was drawn with.
inline const QString kPopFont = QStringLiteral("HG創英角ﾎﾟｯﾌﾟ体");
inline const QString kGothicFont = QStringLiteral("ＭＳ Ｐゴシック");

// The pop-style display face used for captions, at `points` (fractional sizes such as 14.25).
QFont popFont(qreal points, int weight = QFont::Normal, bool italic = false);
// The gothic face of the letter wizard.
QFont gothicFont(qreal points, int weight = QFont::Bold);

// Font substitutions, the application's default font and icon, and Japanese texts for Qt's own
// dialogs and context menus. Call once, right after the QApplication is made.
void installLook(QApplication& app);

} // namespace fumikura
