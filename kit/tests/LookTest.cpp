// The look installed at start-up: Japanese texts in Qt's own menus, and the two
// named fonts resolving to installed Japanese fonts.

#include "Look.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

TEST(Look, qtsOwnTextsAreJapanese) {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("元に戻す")))
        << texts.join(' ').toStdString();
}

TEST(Look, namedFontsResolveToInstalledJapaneseFonts) {
    EXPECT_EQ(QFontInfo(popFont(14.25)).family(), QStringLiteral("Reggae One"));
    EXPECT_EQ(QFontInfo(gothicFont(14.25)).family(), QStringLiteral("IPAPGothic"));
}

} // namespace
