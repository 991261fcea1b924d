#pragma once

#include <QString>

namespace fumikura {

// What the letter wizard joins into a letter, one text per section. An empty text is a section the
// user left out; it is written as it is, and the separators around it stay.
struct LetterPieces {
    QString openingWord = {};      // 1, e.g. 拝啓
    QString seasonalGreeting = {}; // 2
    QString inquiry = {};          // 3, asking after the addressee
    QString writersNews = {};      // 4
    QString transition = {};       // 6, leads into the main text
    QString mainText = {};         // 7, may span several lines
    QString closingSentence = {};  // 8
    QString closingWord = {};      // 9, e.g. 敬具
    QString dateStamp = {};
    QString timeStamp = {};
    QString addressee = {}; // 10
    QString honorific = {}; // written after the addressee, e.g. 様
    QString sender = {};    // 11
};

// The letter laid out line by line (IS stands for an ideographic space, U+3000; lines end in
// CR LF, the last one has no line break):
//
//   opening word, IS, seasonal greeting, inquiry, writer's news
//   (empty)
//   IS, transition, main text (its own further lines follow as they are)
//   (empty)
//   IS, closing sentence, 8 IS, closing word, 2 IS
//   (empty)
//   2 IS, date stamp, time stamp, 4 IS, sender, より
//   addressee, IS, honorific, へ   (addressee, へ when the honorific is empty)
//
// Nothing is trimmed or left out, but the space of an honorific that was never chosen.
QString composeLetter(const LetterPieces& pieces);

} // namespace fumikura
