#pragma once

#include "Analyzer.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fumikura::proofread {

// A sequence of words to find in MeCab's analysis, written as text so that the rule tables stay
// readable. Elements are separated by spaces; each is one or more alternatives separated by 「|」:
//   頭痛        a word whose dictionary form or surface is 頭痛 (so 「痛い」 finds 痛く, 痛かっ)
//   去る@動詞   the same, of that part of speech (the verb, not the 連体詞 of 「去る5月」)
//   @名詞,数    any word of that part of speech and subclass
//   *           any one word
// and may end with 「?」 (it may be missing) or 「+」 (one or more).
class TokenPattern {
public:
    // Throws std::invalid_argument for a pattern that is empty or cannot be read.
    explicit TokenPattern(const QString& pattern);

    // What a match took: the tokens [first, last), and for each element the tokens it took
    // (an empty range for a missing optional element).
    struct Match {
        size_t first = 0;
        size_t last = 0;
        std::vector<std::pair<size_t, size_t>> elements;
    };

    // The match starting at `tokens[at]`, or nothing. Each element takes as many words as it
    // may and gives some back when the rest does not match otherwise.
    std::optional<Match> matchAt(const std::vector<Token>& tokens, size_t at) const;

private:
    struct Alternative {
        QString word; // empty: any word of the part of speech
        QString pos;  // empty: any part of speech; else 「名詞」 or 「名詞,数」
    };
    struct Element {
        std::vector<Alternative> alternatives; // empty: any word
        bool optional = false;
        bool repeated = false;
    };
    static bool matches(const Element& e, const Token& t);
    bool matchFrom(const std::vector<Token>& tokens, size_t element, size_t at, Match& match) const;

    std::vector<Element> elements_;
};

} // namespace fumikura::proofread
