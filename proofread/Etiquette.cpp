/*
 * Builds the letter-level notes as plain Japanese messages. Season checks go through
 * greetingMonths and greetingFits, pair checks through the opening and closing tables, and each
 * check returns nothing when the piece fits. checkChoices combines them for the wizard's picks;
 * the proofreader calls the single checks on pieces found in the text.
 */
#include "Etiquette.h"

#include "Pairs.h"
#include "Season.h"

namespace fumikura::proofread {

std::optional<Note> seasonNote(const QString& greeting, QDate date) {
    const QList<int> months = greetingMonths(greeting);
    if (greetingFits(months, date))
        return std::nullopt;
    // The greeting is trimmed and a final 「。」 is dropped, so quoting it in 「」 inside the message
    // does not show a stray full stop.
    QString shown = greeting.trimmed();
    if (shown.endsWith(u'。'))
        shown.chop(1);
    // The suggestion is the usual greeting of the date's month, the same text quoted as an example
    // in the message.
    return Note{Kind::Season,
                QStringLiteral("「%1」は%2のあいさつで、手紙の日付（%3月）の季節に合いません。"
                               "時候のあいさつは手紙を書く月のものにします（%3月なら「%4」など）。")
                    .arg(shown, monthsLabel(months))
                    .arg(date.month())
                    .arg(usualGreetingOf(date.month())),
                usualGreetingOf(date.month())};
}

std::optional<Note> pairNote(const QString& opening, const QString& closing) {
    // closingFits is true when the opening is unknown or the closing is no closing word, so past
    // this return o holds a known opening.
    if (closingFits(opening, closing))
        return std::nullopt;
    const QStringList usual = usualClosings(opening);
    const std::optional<Opening> o = openingWord(opening);
    QString why;
    switch (o->style) {
    case OpeningStyle::Casual:
        why = QStringLiteral("くだけた書き出しの手紙は、くだけた結びで終えます。");
        break;
    case OpeningStyle::NoPreamble:
    case OpeningStyle::Urgent:
        why = QStringLiteral("前文を省いた手紙は、「取り急ぎ」の意味の結語で結びます。");
        break;
    case OpeningStyle::VeryFormal:
        why = QStringLiteral("特にあらたまった頭語には、同じ重さの結語を合わせます。");
        break;
    case OpeningStyle::Womens:
        why = QStringLiteral("やわらかい書き出しには、やわらかい結語を合わせます。");
        break;
    // Covers the remaining styles (Formal, Reply, Again). A closing outside the casual list is a
    // formal word from the wrong pair, as in 拝啓 … 草々; one inside it is a casual word closing a
    // formal letter, as in 拝啓 … さようなら.
    default:
        if (!usualClosings(QStringLiteral("こんにちは")).contains(closing))
            why = QStringLiteral("頭語と結語は決まった組み合わせで使います。");
        else
            why = QStringLiteral("あらたまった手紙を、くだけた言葉で結んでいます。");
        break;
    }
    // At most two usual closings are named, joined as 「敬具」か「拝具」 inside the quotes; the suggestion
    // is the first one, or empty when the list is empty.
    return Note{Kind::OpeningClosing,
                QStringLiteral("「%1」で始めた手紙を「%2」で結んでいます。%3「%1」には「%4」が"
                               "ふつうです。")
                    .arg(opening, closing, why, usual.mid(0, 2).join(QStringLiteral("」か「"))),
                usual.value(0)};
}

std::optional<Note> preambleNote(const QString& opening, const QString& greeting) {
    // A note is given only when the opening leaves the preamble out and the greeting is a known
    // seasonal one, that is, it has months.
    if (!omitsPreamble(opening) || greetingMonths(greeting).isEmpty())
        return std::nullopt;
    return Note{Kind::OpeningClosing,
                QStringLiteral("「%1」は前文を省くという意味の頭語なので、時候のあいさつ「%2」は"
                               "付けません。あいさつを入れるなら頭語を「拝啓」にします。")
                    .arg(opening, greeting),
                QString()};
}

Note condolenceOpeningNote(const QString& opening) {
    return Note{Kind::Condolence,
                QStringLiteral("お悔やみの手紙では頭語「%1」を使わず、すぐにお悔やみの言葉から"
                               "書き始めます。")
                    .arg(opening),
                QString()};
}

Note condolenceGreetingNote(const QString& greeting) {
    return Note{Kind::Condolence,
                QStringLiteral("お悔やみの手紙では時候のあいさつ「%1」を省き、すぐにお悔やみの"
                               "言葉から書き始めます。")
                    .arg(greeting),
                QString()};
}

ChoiceNotes checkChoices(const LetterChoices& choices) {
    ChoiceNotes notes;
    // Only a picked greeting is checked. The preamble note takes precedence, so at most one
    // greeting note is returned.
    if (!choices.greeting.isEmpty()) {
        notes.greeting = preambleNote(choices.opening, choices.greeting);
        if (!notes.greeting)
            notes.greeting = seasonNote(choices.greeting, choices.date);
    }
    // The pair is checked only when both an opening and a closing were picked.
    if (!choices.opening.isEmpty() && !choices.closing.isEmpty())
        notes.closing = pairNote(choices.opening, choices.closing);
    return notes;
}

} // namespace fumikura::proofread
