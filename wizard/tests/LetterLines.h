#pragma once

// What the tests of the letter assembly and of the wizard window expect of a letter, line by line.

#include <QString>
#include <QStringList>

namespace fumikura::testing {

// n ideographic spaces (U+3000), the letter's separator.
inline QString is(int n = 1) {
    return QString(n, QChar(0x3000));
}

// The letter's lines: the assembly ends each with CR LF.
inline QStringList linesOf(const QString& letter) {
    return letter.split(QStringLiteral("\r\n"));
}

// The letter made of nothing: every separator in its place, but the honorific's, as there is none.
inline QStringList emptyLetterLines() {
    return {
        is(),
        QString(),
        is(),
        QString(),
        is(11),
        QString(),
        is(6) + QStringLiteral("より"),
        QStringLiteral("へ"),
    };
}

} // namespace fumikura::testing
