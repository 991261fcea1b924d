/*
 * Reads a pattern string into elements of alternatives and finds it in a token list by
 * backtracking. matchAt gives matchFrom one range per element. matchFrom lets each element take as
 * many tokens as matches allows, then gives them back one at a time until the elements after it
 * match as well.
 */
#include "TokenPattern.h"

#include <stdexcept>

namespace fumikura::proofread {

TokenPattern::TokenPattern(const QString& pattern) {
    for (QString item : pattern.split(u' ', Qt::SkipEmptyParts)) {
        Element e;
        // Only the final character is read as a mark, so 「?」 alone leaves nothing and throws
        // below.
        if (item.endsWith(u'?') || item.endsWith(u'+')) {
            (item.endsWith(u'?') ? e.optional : e.repeated) = true;
            item.chop(1);
        }
        if (item.isEmpty())
            throw std::invalid_argument("empty element in a word pattern");
        // 「*」 keeps no alternatives, which matches takes as any word.
        if (item != u"*") {
            for (const QString& alternative : item.split(u'|')) {
                // Split at the first 「@」: 「去る@動詞」 gives word 去る and part of speech 動詞, and 「@名詞,数」
                // gives only the part of speech.
                const qsizetype at = alternative.indexOf(u'@');
                Alternative a{at < 0 ? alternative : alternative.left(at),
                              at < 0 ? QString() : alternative.mid(at + 1)};
                if (a.word.isEmpty() && a.pos.isEmpty())
                    throw std::invalid_argument("empty alternative in a word pattern");
                e.alternatives.push_back(std::move(a));
            }
        }
        elements_.push_back(std::move(e));
    }
    if (elements_.empty())
        throw std::invalid_argument("empty word pattern");
}

bool TokenPattern::matches(const Element& e, const Token& t) {
    if (e.alternatives.empty())
        return true;
    for (const Alternative& a : e.alternatives) {
        if (!a.word.isEmpty() && a.word != t.base && a.word != t.surface)
            continue;
        if (!a.pos.isEmpty()) {
            // With a comma the part of speech is compared in two pieces: 「名詞,数」 needs pos 名詞 and
            // pos1 数.
            const qsizetype comma = a.pos.indexOf(u',');
            if (comma < 0 ? t.pos != a.pos
                          : t.pos != QStringView(a.pos).left(comma) ||
                                t.pos1 != QStringView(a.pos).mid(comma + 1))
                continue;
        }
        return true;
    }
    return false;
}

bool TokenPattern::matchFrom(const std::vector<Token>& tokens, size_t element, size_t at,
                             Match& match) const {
    if (element == elements_.size()) {
        match.last = at;
        return true;
    }
    const Element& e = elements_[element];
    // How many words this element may take, most first.
    size_t most = 0;
    while (at + most < tokens.size() && matches(e, tokens[at + most]) && (e.repeated || most < 1))
        ++most;
    const size_t least = e.optional ? 0 : 1;
    // n runs from most down to least, so 「痛い+」 over three matching tokens tries 3, then 2, then 1.
    // A required element with most 0 never enters the loop.
    for (size_t n = most + 1; n-- > least;) {
        // Each try overwrites this element's range, so a success leaves the ranges of the path
        // that worked.
        match.elements[element] = {at, at + n};
        if (matchFrom(tokens, element + 1, at + n, match))
            return true;
    }
    return false;
}

std::optional<TokenPattern::Match> TokenPattern::matchAt(const std::vector<Token>& tokens,
                                                         size_t at) const {
    Match match;
    match.elements.resize(elements_.size());
    // If every element was optional and took nothing, last equals `at` and the match is refused.
    if (!matchFrom(tokens, 0, at, match) || match.last == at)
        return std::nullopt;
    // A match starts with its first word: leading elements that took nothing are skipped.
    match.first = at;
    return match;
}

} // namespace fumikura::proofread
