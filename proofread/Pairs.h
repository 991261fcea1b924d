#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fumikura::proofread {

// Opening words (頭語) and the closing words (結語) that usually answer them. The tables are in
// PairTables.cpp.

// What an opening word says about the letter.
enum class OpeningStyle {
    Formal,     // 拝啓: the ordinary formal letter, with its preamble
    VeryFormal, // 謹啓: to a superior or on a solemn occasion
    NoPreamble, // 前略, 冠省: the preamble (seasonal greeting, inquiry) is left out
    Urgent,     // 急啓: an urgent letter, which leaves the preamble out too
    Reply,      // 拝復: an answer to a letter
    Again,      // 再啓: a second letter before the answer
    Womens,     // 一筆申し上げます: the soft opening, closed with かしこ
    Casual,     // こんにちは: a casual letter
};

struct Opening {
    QString word;
    OpeningStyle style;
    QStringList closings; // the usual closing words, the first the most usual
};

// The opening word `word` (exactly a word of the table, e.g. the wizard's items), if it is one.
std::optional<Opening> openingWord(const QString& word);

// The usual closing words of the opening word `word` (拝啓 → 敬具, 拝具, かしこ); empty when
// `word` is no opening word. A casual opening lists the casual closings.
QStringList usualClosings(const QString& word);

// Whether `closing` is a closing word of the table (formal or casual).
bool isClosingWord(const QString& closing);

// Whether the closing word `closing` may close a letter opened with `opening`. True when either
// is unknown: only a pair of known words can be wrong.
bool closingFits(const QString& opening, const QString& closing);

// Whether the opening word leaves the preamble out (前略, 急啓…), so that a seasonal greeting
// does not follow it.
bool omitsPreamble(const QString& opening);

// An opening or closing word found in a text.
struct WordSpan {
    qsizetype start = 0;  // UTF-16 units
    qsizetype length = 0; // UTF-16 units
    QString word;
};

// The opening word a text starts with, after white space and the letter's date when it comes
// first: 「拝啓　時下…」 → 拝啓. It must be followed by white space, a 「、」, a line end or the
// text's end, except for the longer opening phrases (一筆申し上げます…).
std::optional<WordSpan> findOpening(const QString& text);

// The closing words in `text` that stand as closing words: after the text's start, white space,
// 「。」「！」「？」, and before white space or the end (「…ありがとうございました。草々」,
// 「敬具　令和7年1月20日」), in order.
QList<WordSpan> findClosings(const QString& text);

} // namespace fumikura::proofread
