#include "Letter.h"

namespace fumikura {

QString composeLetter(const LetterPieces& p) {
    const QString space(1, QChar(0x3000)); // the ideographic space of Japanese text
    const QString crlf = QStringLiteral("\r\n");
    const QString paragraphBreak = crlf + crlf;

    QString letter;
    letter += p.openingWord + space + p.seasonalGreeting + p.inquiry + p.writersNews;
    letter += paragraphBreak;
    letter += space + p.transition + p.mainText;
    letter += paragraphBreak;
    // The closing word stands well to the right of the closing sentence.
    letter += space + p.closingSentence + space.repeated(8) + p.closingWord + space.repeated(2);
    letter += paragraphBreak;
    letter += space.repeated(2) + p.dateStamp + p.timeStamp + space.repeated(4) + p.sender +
              QStringLiteral("より");
    letter += crlf;
    // The space separates the honorific from the addressee: without an honorific there is none.
    letter += p.addressee + (p.honorific.isEmpty() ? QString() : space + p.honorific) +
              QStringLiteral("へ");
    return letter;
}

} // namespace fumikura
