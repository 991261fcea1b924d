#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace fumikura::reading {

// The rules that turn a text and the words a dictionary found in it into the reading the user
// sees. No dictionary is needed here, so every rule can be tested on its own.
//
// The reading is the text as one would type it back into an input method, in hiragana:
// - words with kanji are given their dictionary reading in kana spelling (は and へ as
//   particles stay は and へ; 東京 is とうきょう, not とーきょー);
// - katakana, full- or half-width, becomes hiragana; ー stays;
// - ASCII and full-width letters and digits, punctuation, symbols, spaces and line breaks stay
//   exactly as they are and where they are;
// - a counter after digits is read as it sounds after that number (11月 → 11がつ, 3本 → 3ぼん),
//   and where number and counter fuse into one word the pair is written in kana (20日 → はつか);
// - numbers in kanji are read as numbers (三百 → さんびゃく);
// - words the dictionary does not know are kept as written.

// A copy of a text in the form the dictionary knows best: full-width ASCII letters and digits
// become ASCII, half-width katakana and punctuation become full-width (ｶﾞ → ガ), and the variant
// forms of kanji found in family names that the dictionary lacks become their standard form
// (﨑 → 崎, 髙 → 高, 𠮷 → 吉), so that a name reads as its standard spelling would. `origin` maps
// each unit of `text` to the index in the original text where it came from, and has one more
// entry, the original's length, so a span [b, e) of `text` came from [origin[b], origin[e]).
struct FoldedText {
    QString text;
    std::vector<qsizetype> origin;
};
FoldedText fold(QStringView original);

// Katakana to hiragana (ヴ → ゔ, ヽ → ゝ); everything else, ー included, as it is.
QString toHiragana(QStringView text);

bool isKana(QChar c);
bool isKanji(QChar c); // ideographs (surrogate halves of the CJK planes included), 々, 〆, 〇

// The class of a word, as far as the rules that read a word by its neighbours need it.
enum class WordClass : unsigned char {
    Other,
    Noun,
    NounVerbal,    // a noun that takes する (会議, 旅行)
    NounPronoun,   // 私, こちら
    NounPlace,     // a place name (日本, 東京)
    NounAdverbial, // a noun of time that can stand as an adverb (今日, 午前)
    NounSuffix,    // a noun that follows another (中 in 会議中)
    NounDependent, // a noun that needs a word before it (方 in 私の方)
    Verb,
    Adjective,
    Auxiliary,
    Particle,
    Adnominal, // あの, この
};

// One word that the dictionary found in the folded text.
struct Morpheme {
    qsizetype begin = 0; // in the folded text
    qsizetype end = 0;
    QString reading;      // in katakana, as the dictionary spells it; empty when it has none
    bool numeral = false; // a word of the number class (三, 百, 2024)
    WordClass word = WordClass::Other;
};

// The reading of `original`. `morphemes` are in order, do not overlap, and lie in `folded`
// (made by fold(original)); what lies between them is copied from the original as it is.
QString assemble(QStringView original, const FoldedText& folded,
                 const std::vector<Morpheme>& morphemes);

} // namespace fumikura::reading
