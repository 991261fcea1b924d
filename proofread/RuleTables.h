#pragma once

#include "Mark.h"

#include <span>

namespace fumikura::proofread {

// A fault recognised from its words: the redundancies, the misused idioms and the words a letter
// of condolence or a wedding congratulation avoids. The rows are in RuleTables.cpp.
struct WordRule {
    Kind kind;
    // The words, as a TokenPattern (「頭痛 が 痛い」); a pattern starting with 「=」 is a fixed
    // text found as written (「=五里夢中」), for compounds MeCab cuts in unforeseen places.
    const char16_t* pattern;
    // What goes in the span's place. {n} is the text the n-th element matched (1-based), and the
    // last word follows the conjugation of the span's last word (「的を射る」 for 「的を得て」
    // gives 「的を射て」). Empty when the words are best left out or reworded by the writer.
    const char16_t* replacement;
    // Plain Japanese: what is wrong, why, and the usual form.
    const char16_t* message;
};

// Every word rule. Condolence and wedding rows apply only in letters of that occasion.
std::span<const WordRule> wordRules();

// The words that make a letter one of condolence (ご逝去, お悔やみ…) or a wedding congratulation
// (ご結婚, 華燭の典…), found as written anywhere in the letter.
std::span<const char16_t* const> condolenceWords();
std::span<const char16_t* const> weddingWords();

// The verbs of respect (尊敬語) that take no further れる・られる and no お〜になる:
// おっしゃる, いらっしゃる, 召し上がる…
std::span<const char16_t* const> respectVerbs();

} // namespace fumikura::proofread
