#pragma once

#include <QString>
#include <vector>

namespace fumikura::proofread {

// The kinds of fault the proofreading marks. Their names (kindName) are what the command-line
// program writes and what the evaluation set's first column says.
enum class Kind {
    RaNuki,          // ら抜き言葉: 来れる for 来られる
    DoubleHonorific, // 二重敬語: おっしゃられる, ご覧になられる
    Redundancy,      // 重複表現: 頭痛が痛い, 馬から落馬
    Idiom,           // a misused idiom: 的を得る for 的を射る
    OpeningClosing,  // an opening word and a closing word that do not belong together
    Season,          // a seasonal greeting that does not fit the letter's date
    Condolence,      // what a letter of condolence avoids
    Wedding,         // what a wedding congratulation avoids
};

// "ra-nuki", "double-honorific", "redundancy", "idiom", "opening-closing", "season",
// "condolence", "wedding".
QString kindName(Kind kind);

// One fault found in a text. The span is given twice: in Unicode characters (code points), as the
// command-line program writes it, and in UTF-16 units, as QString and the editors count.
struct Mark {
    qsizetype start = 0;  // first character of the fault
    qsizetype length = 0; // its length in characters (never 0)
    qsizetype utf16Start = 0;
    qsizetype utf16Length = 0;
    Kind kind = Kind::RaNuki;
    QString message;    // plain Japanese: what is wrong, why, and the usual form
    QString suggestion; // the text to put in the span's place; empty when there is nothing to put
                        // (a word the letter should leave out is suggested as empty only when
                        // the message says so)

    bool operator==(const Mark&) const = default;
};

using Marks = std::vector<Mark>;

} // namespace fumikura::proofread
