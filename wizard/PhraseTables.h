#pragma once

#include <QStringList>

namespace fumikura {

// The ready-made phrases the letter wizard offers for the sections of a formal letter, one table
// per list (and one for the honorific picker). Nothing ties one table to another: any opening word
// may stand with any closing word.
enum class PhraseTable {
    OpeningWords,      // section 1, List1
    SeasonalGreetings, // section 2, List3
    Inquiries,         // section 3, List4: asking after the addressee
    WritersNews,       // section 4, List5: the writer's own news
    Transitions,       // section 6, List6: the phrase that leads into the main text
    ClosingSentences,  // section 8, List7
    ClosingWords,      // section 9, List2
    Honorifics,        // Combo1, written after the addressee's name
};

// The items of `table`, in the order the list shows them, exactly as they go into the letter.
QStringList phrases(PhraseTable table);

} // namespace fumikura
