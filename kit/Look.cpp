#include "Look.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fumikura {

QFont popFont(qreal points, int weight, bool italic) {
    QFont font(kPopFont);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

QFont gothicFont(qreal points, int weight) {
    QFont font(kGothicFont);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void installLook(QApplication& app) {
    // Reggae One (fonts-reggae) is a heavy, angular pop face like the one the captions were drawn
    // in; M PLUS 1 and IPA P Gothic stand in for glyphs it lacks.
    QFont::insertSubstitutions(kPopFont, {QStringLiteral("Reggae One"), QStringLiteral("M PLUS 1"),
                                          QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(kGothicFont,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});

    // Edit boxes and editors have no font of their own: a proportional gothic that every Japanese
    // desktop reads comfortably.
    app.setFont(QFont(kGothicFont, 11));
    app.setWindowIcon(artworkIcon(QStringLiteral("icon")));

    // Qt's own texts (the OK of a message box, the edit boxes' context menus, the file dialog)
    // in Japanese, whatever the session's language.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace fumikura
