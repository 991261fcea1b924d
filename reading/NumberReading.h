#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace fumikura::reading {

// The word a number ends with when read aloud; the sound of a counter after the number hangs on
// it (3本 さんぼん, 1本 いっぽん, 10本 じゅっぽん, 1000本 せんぼん).
enum class Tail {
    Zero,
    One,
    Two,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Ten,
    Hundred,
    Thousand,
    TenThousand,
    HundredMillion,
    Trillion,
    What, // 何, as in 何本 なんぼん
};

// A number read aloud in hiragana, split before its last word so that a counter can change that
// word (いち → いっ in いっぽん).
struct SpokenNumber {
    QString head;
    QString last;
    Tail tail = Tail::Zero;
    // The value, when the number is a whole number (fused readings such as 20日 はつか need it).
    std::optional<std::uint64_t> integer;

    QString kana() const { return head + last; }
};

// The reading of a whole number below 10^16 (2024 → にせんにじゅうよん).
SpokenNumber readInteger(std::uint64_t value);

// A number written in ASCII digits: "3", "1,000" (commas between groups of three), "1.5".
// Nothing when `digits` is not such a number or has more than 16 digits before the point.
std::optional<SpokenNumber> readArabic(QStringView digits);

// A number written in kanji: 三百, 二十一, 一万五千 (with 十百千 and 万億兆), or digit by digit
// with 〇 as in 二〇二四; and 何 alone. Nothing when `kanji` is not such a number.
std::optional<SpokenNumber> readKanji(QStringView kanji);

// The length of the ASCII-digit number that starts `text` ("1,000" in "1,000円"), 0 if none.
qsizetype arabicNumberLength(QStringView text);
// The length of the run of kanji numerals (and 何) that starts `text`, 0 if none.
qsizetype kanjiNumberLength(QStringView text);

// A counter or unit word that follows a number and is read by the number's sound.
struct Counter;

// The longest counter at the start of `text`, or nullptr. `afterDigits`: the number is written in
// ASCII digits, after which 百, 千, 万, 億 and 兆 are counters too (3千 → 3ぜん).
const Counter* counterAt(QStringView text, bool afterDigits);
qsizetype counterLength(const Counter& counter);
// 百, 千, 万, 億, 兆 after digits: another counter may follow (3千円).
bool isMultiplier(const Counter& counter);

// Where the number and counter stand, for the readings that depend on it.
struct CountContext {
    bool date = false; // 1日 as the first day of a month (ついたち), not one day (いちにち)
    // 1日 in digits right after a month in digits, as a plain date is written (4月1日): it stays as
    // written and only the counter is read (4がつ1にち), as any other day of that date would be.
    bool plainDate = false;
    bool minutes = false; // 十分 as ten minutes (じゅっぷん), not enough (じゅうぶん)
};

// The reading of `number` followed by `counter`. With `keepDigits` the number stays as written and
// only the counter's reading is given (11月 → "がつ", 3本 → "ぼん"), except where number and
// counter fuse into one word, when the whole pair is given in kana (20日 → "はつか", 1人 →
// "ひとり"); `fused` tells which. The number after a multiplier is the multiplier's sound (3千本 →
// ぼん).
struct CountReading {
    QString kana;
    bool fused = false;
    SpokenNumber after; // the number with the counter, for a counter that follows a multiplier
};
CountReading readCount(const SpokenNumber& number, const Counter& counter, bool keepDigits,
                       CountContext context);

} // namespace fumikura::reading
