/*
 * Turns numbers, and numbers followed by counters, into kana. readInteger spells a value in
 * four-digit groups, keeping the final word apart in a SpokenNumber with a Tail that tells how it
 * ends. readArabic and readKanji parse written numbers into that form, while arabicNumberLength
 * and kanjiNumberLength measure how much text looks like one. counterAt finds the longest counter
 * key at a position, and readCount joins a number to it, either with a fused native reading such
 * as ふつか or with the sound change that the counter's Sound and the number's Tail select.
 * Multiplier counters also yield a new SpokenNumber so another counter can follow.
 */
#include "NumberReading.h"

#include <array>
#include <string_view>

namespace fumikura::reading {

namespace {

QString q(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// Indexed by digit value; these are the default words for 4, 7 and 9, which a Counter can replace.
constexpr std::array<std::u16string_view, 10> kDigitWords = {
    u"ぜろ", u"いち", u"に", u"さん", u"よん", u"ご", u"ろく", u"なな", u"はち", u"きゅう"};

// Relies on Tail::Zero to Tail::Nine being declared in digit order, so 6 maps to Tail::Six.
Tail digitTail(int digit) {
    return static_cast<Tail>(int(Tail::Zero) + digit);
}

// The words of a group below 10000, with the word that ends it.
void appendGroup(int group, bool beforeBigUnit, QString& head, QString& last, Tail& tail) {
    // add moves the previous last word into head, so head holds everything but the final word. For
    // 24: add(にじゅう) then add(よん) leaves head にじゅう, last よん, tail Four.
    auto add = [&](const QString& word, Tail t) {
        head += last;
        last = word;
        tail = t;
    };
    const int thousands = group / 1000, hundreds = group / 100 % 10, tens = group / 10 % 10,
              units = group % 10;
    if (thousands) {
        QString word;
        // いっせん only when the group is exactly 1000 and a big unit follows: 1000万 gives いっせんまん,
        // while 1100万 and a plain 1000 give せん.
        if (thousands == 1)
            word = beforeBigUnit && !hundreds && !tens && !units ? q(u"いっせん") : q(u"せん");
        else if (thousands == 3)
            word = q(u"さんぜん");
        else if (thousands == 8)
            word = q(u"はっせん");
        else
            word = q(kDigitWords[thousands]) + q(u"せん");
        add(word, Tail::Thousand);
    }
    if (hundreds) {
        QString word;
        if (hundreds == 1)
            word = q(u"ひゃく");
        else if (hundreds == 3)
            word = q(u"さんびゃく");
        else if (hundreds == 6)
            word = q(u"ろっぴゃく");
        else if (hundreds == 8)
            word = q(u"はっぴゃく");
        else
            word = q(kDigitWords[hundreds]) + q(u"ひゃく");
        add(word, Tail::Hundred);
    }
    if (tens)
        add(tens == 1 ? q(u"じゅう") : q(kDigitWords[tens]) + q(u"じゅう"), Tail::Ten);
    if (units)
        add(q(kDigitWords[units]), digitTail(units));
}

// The last word of a number as it sounds before a small "っ": いち → いっ, じゅう → じゅっ.
QString withSokuon(const QString& word) {
    // Drops the last kana and adds っ: じゅう → じゅっ, いち → いっ, はち → はっ, ろく → ろっ, ひゃく → ひゃっ; other words
    // come back unchanged.
    if (word.endsWith(q(u"じゅう")))
        return word.chopped(1) + q(u"っ");
    if (word.endsWith(QChar(u'ち')) || word.endsWith(QChar(u'く')))
        return word.chopped(1) + q(u"っ");
    return word;
}

// The first kana of `word` voiced (ほ → ぼ) or, for the h-row, half-voiced (ほ → ぽ).
QString voiced(const QString& word, bool halfVoiced) {
    if (word.isEmpty())
        return word;
    const char16_t first = word.at(0).unicode();
    // The h-row kana sit three code points apart (は ば ぱ ひ …) and the k- and s-rows two apart (か が
    // き …), so these tests pick only unvoiced kana. Adding 1 voices (か → が, ほ → ぼ), adding 2
    // half-voices an h-row kana (ほ → ぽ), and kana outside these rows come back unchanged.
    const bool hRow = first >= u'は' && first <= u'ほ' && (first - u'は') % 3 == 0;
    const bool kRow = first >= u'か' && first <= u'ご' && (first - u'か') % 2 == 0;
    const bool sRow = first >= u'さ' && first <= u'ぞ' && (first - u'さ') % 2 == 0;
    if (!hRow && !kRow && !sRow)
        return word;
    return QChar(char16_t(first + (hRow && halfVoiced ? 2 : 1))) + word.mid(1);
}

// Chosen per counter in kCounters and applied in readCount's switch.
enum class Sound {
    Plain,
    H,  // 本: いっぽん, さんぼん, せんぼん
    F,  // 分: いっぷん, さんぷん, よんぷん
    K,  // 回: いっかい, ろっかい
    KG, // 階: いっかい, さんがい
    S,  // 冊: いっさつ, はっさつ, ろくさつ
    SZ, // 足: いっそく, さんぞく
    T,  // 通: いっつう, はっつう
};

// Marks counters whose native readings replace number and counter together; fusedReading supplies
// them.
enum class Fused { None, Day, DaySpan, Person, PersonShare, Age, Things, Nights };

} // namespace

// key is matched against the text, kana is the counter's reading before sound changes, and a
// multiplier is a unit that itself forms a number, such as 百 or 万.
struct Counter {
    std::u16string_view key;
    std::u16string_view kana;
    Sound sound = Sound::Plain;
    // How 4, 7 and 9 are said before the counter, where it is not よん, なな, きゅう.
    std::u16string_view four = {};
    std::u16string_view seven = {};
    std::u16string_view nine = {};
    Fused fused = Fused::None;
    bool multiplier = false;
};

namespace {

// Counters and units read after a number. Keys are matched longest first.
constexpr Counter kCounters[] = {
    {u"本", u"ほん", Sound::H},
    {u"匹", u"ひき", Sound::H},
    {u"杯", u"はい", Sound::H},
    {u"分", u"ふん", Sound::F},
    {u"分間", u"ふんかん", Sound::F},
    {u"分の", u"ぶんの"},
    {u"泊", u"はく", Sound::F},
    {u"発", u"はつ", Sound::F},
    {u"回", u"かい", Sound::K},
    {u"回目", u"かいめ", Sound::K},
    {u"個", u"こ", Sound::K},
    {u"件", u"けん", Sound::K},
    {u"曲", u"きょく", Sound::K},
    {u"巻", u"かん", Sound::K},
    {u"缶", u"かん", Sound::K},
    {u"箇所", u"かしょ", Sound::K},
    {u"か所", u"かしょ", Sound::K},
    {u"ヶ所", u"かしょ", Sound::K},
    {u"カ所", u"かしょ", Sound::K},
    {u"ヵ所", u"かしょ", Sound::K},
    {u"箇月", u"かげつ", Sound::K},
    {u"か月", u"かげつ", Sound::K},
    {u"ヶ月", u"かげつ", Sound::K},
    {u"ケ月", u"かげつ", Sound::K},
    {u"カ月", u"かげつ", Sound::K},
    {u"ヵ月", u"かげつ", Sound::K},
    {u"か国", u"かこく", Sound::K},
    {u"ヶ国", u"かこく", Sound::K},
    {u"カ国", u"かこく", Sound::K},
    {u"階", u"かい", Sound::KG},
    {u"軒", u"けん", Sound::KG},
    {u"冊", u"さつ", Sound::S},
    {u"歳", u"さい", Sound::S, {}, {}, {}, Fused::Age},
    {u"才", u"さい", Sound::S, {}, {}, {}, Fused::Age},
    {u"週", u"しゅう", Sound::S},
    {u"週間", u"しゅうかん", Sound::S},
    {u"社", u"しゃ", Sound::S},
    {u"足", u"そく", Sound::SZ},
    {u"通", u"つう", Sound::T},
    {u"頭", u"とう", Sound::T},
    {u"点", u"てん", Sound::T},
    {u"着", u"ちゃく", Sound::T},
    {u"丁目", u"ちょうめ", Sound::T},
    {u"円", u"えん", Sound::Plain, u"よ"},
    {u"年", u"ねん", Sound::Plain, u"よ"},
    {u"年間", u"ねんかん", Sound::Plain, u"よ"},
    {u"年生", u"ねんせい", Sound::Plain, u"よ"},
    {u"年度", u"ねんど", Sound::Plain, u"よ"},
    {u"年目", u"ねんめ", Sound::Plain, u"よ"},
    {u"月", u"がつ", Sound::Plain, u"し", u"しち", u"く"},
    {u"日", u"にち", Sound::Plain, {}, u"しち", u"く", Fused::Day},
    {u"日間", u"にちかん", Sound::Plain, {}, u"しち", u"く", Fused::DaySpan},
    {u"時", u"じ", Sound::Plain, u"よ", u"しち", u"く"},
    {u"時間", u"じかん", Sound::Plain, u"よ", {}, u"く"},
    {u"時半", u"じはん", Sound::Plain, u"よ", u"しち", u"く"},
    {u"人", u"にん", Sound::Plain, u"よ", {}, {}, Fused::Person},
    {u"人前", u"にんまえ", Sound::Plain, u"よ", {}, {}, Fused::PersonShare},
    {u"つ", u"つ", Sound::Plain, {}, {}, {}, Fused::Things},
    {u"晩", u"ばん", Sound::Plain, {}, {}, {}, Fused::Nights},
    {u"枚", u"まい"},
    {u"台", u"だい"},
    {u"番", u"ばん"},
    {u"番目", u"ばんめ"},
    {u"番地", u"ばんち"},
    {u"度", u"ど"},
    {u"倍", u"ばい"},
    {u"位", u"い"},
    {u"号", u"ごう"},
    {u"号室", u"ごうしつ"},
    {u"秒", u"びょう"},
    {u"割", u"わり"},
    {u"名", u"めい"},
    {u"行", u"ぎょう"},
    {u"部", u"ぶ"},
    {u"問", u"もん"},
    {u"百", u"ひゃく", Sound::H, {}, {}, {}, Fused::None, true},
    {u"千", u"せん", Sound::SZ, {}, {}, {}, Fused::None, true},
    {u"万", u"まん", Sound::Plain, {}, {}, {}, Fused::None, true},
    {u"億", u"おく", Sound::Plain, {}, {}, {}, Fused::None, true},
    {u"兆", u"ちょう", Sound::T, {}, {}, {}, Fused::None, true},
};

// Indexed by day number; entry 0 is never read.
constexpr std::u16string_view kDays[] = {u"",       u"ついたち", u"ふつか", u"みっか",
                                         u"よっか", u"いつか",   u"むいか", u"なのか",
                                         u"ようか", u"ここのか", u"とおか"};
constexpr std::u16string_view kThings[] = {u"",       u"ひとつ", u"ふたつ", u"みっつ", u"よっつ",
                                           u"いつつ", u"むっつ", u"ななつ", u"やっつ", u"ここのつ"};

// The native reading of a day count or date (2日 ふつか, 20日 はつか), empty where there is none.
QString dayWord(std::uint64_t value, bool date) {
    if (value == 1)
        return date ? q(kDays[1]) : QString();
    if (value >= 2 && value <= 10)
        return q(kDays[value]);
    if (value == 14)
        return q(u"じゅうよっか");
    if (value == 20)
        return q(u"はつか");
    if (value == 24)
        return q(u"にじゅうよっか");
    return {};
}

// An empty result means the regular number-plus-counter reading applies; decimals, whose integer
// is cleared, never fuse.
QString fusedReading(const Counter& counter, const SpokenNumber& number, CountContext context) {
    if (!number.integer)
        return {};
    const std::uint64_t value = *number.integer;
    switch (counter.fused) {
    case Fused::None:
        return {};
    case Fused::Day:
        // With context.plainDate set, 1日 gets no fused form; otherwise context.date decides
        // between ついたち and the regular reading.
        return value == 1 && context.plainDate ? QString() : dayWord(value, context.date);
    case Fused::DaySpan: {
        const QString day = dayWord(value, false);
        // 3日間 gives みっかかん; 1日間 and 11日間 have no native form and read regularly.
        return day.isEmpty() ? day : day + q(u"かん");
    }
    case Fused::Person:
    case Fused::PersonShare: {
        const QString suffix = counter.fused == Fused::PersonShare ? q(u"まえ") : QString();
        if (value == 1)
            return q(u"ひとり") + suffix;
        if (value == 2)
            return q(u"ふたり") + suffix;
        return {};
    }
    case Fused::Age:
        return value == 20 ? q(u"はたち") : QString();
    case Fused::Things:
        return value >= 1 && value <= 9 ? q(kThings[value]) : QString();
    case Fused::Nights:
        return value == 1 ? q(u"ひとばん") : value == 2 ? q(u"ふたばん") : QString();
    }
    return {};
}

bool isIn(Tail tail, std::initializer_list<Tail> tails) {
    for (Tail t : tails)
        if (t == tail)
            return true;
    return false;
}

int kanjiDigit(QChar c) {
    switch (c.unicode()) {
    case u'〇':
    case u'零':
        return 0;
    case u'一':
        return 1;
    case u'二':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

int smallUnit(QChar c) {
    return c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : 0;
}

std::uint64_t bigUnit(QChar c) {
    return c == u'万'   ? 10'000ULL
           : c == u'億' ? 100'000'000ULL
           : c == u'兆' ? 1'000'000'000'000ULL
                        : 0;
}

constexpr std::uint64_t kLimit = 10'000'000'000'000'000ULL; // 10^16

} // namespace

// Spells value in four-digit groups under 兆, 億 and 万, then the group below 万. For 12345 the 万
// group is 1, giving いち then まん; the last group 2345 adds にせん, さんびゃく and よんじゅう to head and leaves
// last ご with tail Five. Callers keep value below kLimit, as the 兆 group holds only four digits.
SpokenNumber readInteger(std::uint64_t value) {
    SpokenNumber number;
    number.integer = value;
    if (value == 0) {
        number.last = q(kDigitWords[0]);
        return number;
    }
    struct Big {
        std::uint64_t size;
        std::u16string_view word;
        Tail tail;
    };
    const Big bigs[] = {{1'000'000'000'000ULL, u"ちょう", Tail::Trillion},
                        {100'000'000ULL, u"おく", Tail::HundredMillion},
                        {10'000ULL, u"まん", Tail::TenThousand}};
    std::uint64_t rest = value;
    for (const Big& big : bigs) {
        const int group = int(rest / big.size % 10'000);
        if (!group)
            continue;
        appendGroup(group, true, number.head, number.last, number.tail);
        // 兆 takes a small "っ" after いち, はち and じゅう, as in いっちょう.
        if (big.tail == Tail::Trillion && isIn(number.tail, {Tail::One, Tail::Eight, Tail::Ten}))
            number.last = withSokuon(number.last);
        number.head += number.last;
        number.last = q(big.word);
        number.tail = big.tail;
    }
    const int units = int(rest % 10'000);
    if (units)
        appendGroup(units, false, number.head, number.last, number.tail);
    return number;
}

// Counts the leading characters that form an Arabic number: "1,000円" gives 5; "1,0000" gives 1,
// because a comma group needs exactly three digits; "3.5" gives 3 and "3." gives 1, since the
// point needs a digit after it.
qsizetype arabicNumberLength(QStringView text) {
    auto isDigit = [&](qsizetype i) {
        return i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9';
    };
    qsizetype i = 0;
    while (isDigit(i))
        ++i;
    if (i == 0)
        return 0;
    // Groups of three after a comma: 1,000,000.
    while (i < text.size() && text[i] == u',' && isDigit(i + 1) && isDigit(i + 2) &&
           isDigit(i + 3) && !isDigit(i + 4))
        i += 4;
    if (i + 1 < text.size() && text[i] == u'.' && isDigit(i + 1)) {
        ++i;
        while (isDigit(i))
            ++i;
    }
    return i;
}

// Digits and units are accepted here in any order; readKanji decides whether they form a number.
qsizetype kanjiNumberLength(QStringView text) {
    qsizetype i = 0;
    if (!text.isEmpty() && text[0] == u'何')
        i = 1;
    while (i < text.size() && (kanjiDigit(text[i]) >= 0 || smallUnit(text[i]) || bigUnit(text[i])))
        ++i;
    return i;
}

std::optional<SpokenNumber> readArabic(QStringView digits) {
    // The whole view must be a number; more than 16 digits before the point returns nullopt, which
    // keeps value below kLimit.
    if (digits.isEmpty() || arabicNumberLength(digits) != digits.size())
        return std::nullopt;
    std::uint64_t value = 0;
    int count = 0;
    qsizetype i = 0;
    for (; i < digits.size() && digits[i] != u'.'; ++i) {
        if (digits[i] == u',')
            continue;
        if (++count > 16)
            return std::nullopt;
        value = value * 10 + (digits[i].unicode() - u'0');
    }
    SpokenNumber number = readInteger(value);
    if (i == digits.size())
        return number;
    // A decimal: the counter hangs on its last digit (1.5本 いってんごほん).
    QString kana = number.kana() + q(u"てん");
    for (qsizetype d = i + 1; d + 1 < digits.size(); ++d)
        kana += q(kDigitWords[digits[d].unicode() - u'0']);
    const int lastDigit = digits.back().unicode() - u'0';
    number.head = kana;
    number.last = q(kDigitWords[lastDigit]);
    number.tail = digitTail(lastDigit);
    number.integer.reset();
    return number;
}

std::optional<SpokenNumber> readKanji(QStringView kanji) {
    if (kanji.isEmpty() || kanjiNumberLength(kanji) != kanji.size())
        return std::nullopt;
    // Any other shape, such as 何十 or 何百万, returns nullopt.
    if (kanji[0] == u'何') {
        // 何 alone, or with one unit: 何百 なんびゃく, 何千 なんぜん, 何万 なんまん.
        SpokenNumber number;
        number.head = QString();
        if (kanji.size() == 1) {
            number.last = q(u"なん");
            number.tail = Tail::What;
            return number;
        }
        if (kanji.size() != 2)
            return std::nullopt;
        number.head = q(u"なん");
        if (kanji[1] == u'百')
            number.last = q(u"びゃく"), number.tail = Tail::Hundred;
        else if (kanji[1] == u'千')
            number.last = q(u"ぜん"), number.tail = Tail::Thousand;
        else if (kanji[1] == u'万')
            number.last = q(u"まん"), number.tail = Tail::TenThousand;
        else
            return std::nullopt;
        return number;
    }
    bool hasUnit = false;
    for (QChar c : kanji)
        hasUnit = hasUnit || smallUnit(c) || bigUnit(c);
    std::uint64_t value = 0;
    if (!hasUnit) {
        // Digit by digit: 二〇二四.
        if (kanji.size() > 16)
            return std::nullopt;
        for (QChar c : kanji)
            value = value * 10 + std::uint64_t(kanjiDigit(c));
    } else {
        // section gathers the part below the next big unit, digit holds a digit waiting for its
        // unit, and lastSmall and lastBig make units fall strictly, so 十百 and 万億 return nullopt.
        // For 三千五百万二: section reaches 3500, 万 adds 35,000,000 to value and resets, and the
        // trailing 二 is added at the end, giving 35,000,002.
        std::uint64_t section = 0;
        std::uint64_t lastBig = kLimit;
        int lastSmall = 10'000;
        int digit = -1;
        for (QChar c : kanji) {
            if (const int d = kanjiDigit(c); d >= 0) {
                if (digit >= 0)
                    return std::nullopt; // two digits in a row beside units: not a number
                digit = d;
            } else if (const int small = smallUnit(c)) {
                if (small >= lastSmall)
                    return std::nullopt;
                // A unit with no digit before it counts once: 十 is 10, 百五 is 105.
                section += std::uint64_t(digit < 0 ? 1 : digit) * std::uint64_t(small);
                lastSmall = small;
                digit = -1;
            } else {
                const std::uint64_t big = bigUnit(c);
                if (big >= lastBig)
                    return std::nullopt;
                section += std::uint64_t(digit < 0 ? 0 : digit);
                // A big unit with nothing before it counts once too: 万 alone is 10,000.
                value += (section ? section : 1) * big;
                lastBig = big;
                section = 0;
                // Resetting lastSmall lets 千 appear again after each big unit, as in 千万千, which
                // gives 10,001,000.
                lastSmall = 10'000;
                digit = -1;
            }
        }
        value += section + std::uint64_t(digit < 0 ? 0 : digit);
    }
    // Zero is rejected, so 〇 or 零 alone never reads as ぜろ here.
    if (value == 0 || value >= kLimit)
        return std::nullopt;
    return readInteger(value);
}

// The longest matching key wins, so 分間 beats 分 and 年生 beats 年; on equal length the earlier entry
// stays. Multipliers such as 百 and 万 are only matched when afterDigits is set.
const Counter* counterAt(QStringView text, bool afterDigits) {
    const Counter* best = nullptr;
    for (const Counter& counter : kCounters) {
        if (counter.multiplier && !afterDigits)
            continue;
        const QStringView key(counter.key.data(), qsizetype(counter.key.size()));
        if (text.startsWith(key) && (!best || counter.key.size() > best->key.size()))
            best = &counter;
    }
    return best;
}

qsizetype counterLength(const Counter& counter) {
    return qsizetype(counter.key.size());
}

bool isMultiplier(const Counter& counter) {
    return counter.multiplier;
}

CountReading readCount(const SpokenNumber& number, const Counter& counter, bool keepDigits,
                       CountContext context) {
    CountReading reading;
    // 十分 without a clock or a span around it is "enough", not ten minutes.
    if (!keepDigits && counter.key == u"分" && number.integer == 10u && number.head.isEmpty() &&
        !context.minutes) {
        reading.kana = q(u"じゅうぶん");
        reading.fused = true;
        return reading;
    }
    // A fused reading, such as ふつか for 2日 or ふたり for 2人, replaces the whole reading even when
    // keepDigits is set.
    if (const QString fused = fusedReading(counter, number, context); !fused.isEmpty()) {
        reading.kana = fused;
        reading.fused = true;
        return reading;
    }

    QString last = number.last;
    // Counter-specific words for 4, 7 and 9: 4時 よじ, 7時 しちじ, 9月 くがつ; an empty entry keeps the
    // default.
    if (number.tail == Tail::Four && !counter.four.empty())
        last = q(counter.four);
    else if (number.tail == Tail::Seven && !counter.seven.empty())
        last = q(counter.seven);
    else if (number.tail == Tail::Nine && !counter.nine.empty())
        last = q(counter.nine);

    QString kana = q(counter.kana);
    const Tail tail = number.tail;
    // sokuonWide adds 6 and 100 to sokuonNarrow's 1, 8 and 10; so 6冊 stays ろくさつ while 6回 becomes
    // ろっかい.
    const bool sokuonWide =
        isIn(tail, {Tail::One, Tail::Six, Tail::Eight, Tail::Ten, Tail::Hundred});
    const bool sokuonNarrow = isIn(tail, {Tail::One, Tail::Eight, Tail::Ten});
    switch (counter.sound) {
    case Sound::Plain:
        break;
    // 1本 いっぽん and 100本 ひゃっぽん take っ and ぽ; 3本, 1000本, 1万本 and 何本 voice to ぼん; 2本 stays にほん.
    case Sound::H:
        if (sokuonWide)
            last = withSokuon(last), kana = voiced(kana, true);
        else if (isIn(tail, {Tail::Three, Tail::Thousand, Tail::TenThousand, Tail::What}))
            kana = voiced(kana, false);
        break;
    // ふ half-voices after 3 and 4 as well: 3分 さんぷん, 4分 よんぷん; 2分 stays にふん.
    case Sound::F:
        if (sokuonWide)
            last = withSokuon(last), kana = voiced(kana, true);
        else if (isIn(tail,
                      {Tail::Three, Tail::Four, Tail::Thousand, Tail::TenThousand, Tail::What}))
            kana = voiced(kana, true);
        break;
    // Only KG counters voice after 3 and 何: 3階 さんがい but 3回 さんかい.
    case Sound::K:
    case Sound::KG:
        if (sokuonWide)
            last = withSokuon(last);
        else if (counter.sound == Sound::KG && isIn(tail, {Tail::Three, Tail::What}))
            kana = voiced(kana, false);
        break;
    // 6 and 100 take no っ here: 6冊 ろくさつ, 8冊 はっさつ; SZ voices after 3 and 何, as in 3足 さんぞく.
    case Sound::S:
    case Sound::SZ:
    case Sound::T:
        if (sokuonNarrow)
            last = withSokuon(last);
        else if (counter.sound == Sound::SZ && isIn(tail, {Tail::Three, Tail::What}))
            kana = voiced(kana, false);
        break;
    }
    // With keepDigits the reading covers only the counter, sound changes included.
    reading.kana = keepDigits ? kana : number.head + last + kana;
    // A multiplier turns the reading back into a number ending in that unit, so a following
    // counter can apply its rules: 3百 gives さんびゃく with tail Hundred, and 本 after it then reads
    // さんびゃっぽん.
    if (counter.multiplier) {
        reading.after.head = number.head + last;
        reading.after.last = kana;
        // Keys other than 百, 千, 万 and 億 fall to Trillion; 兆 is the only other multiplier in
        // kCounters.
        reading.after.tail = counter.key == u"百"   ? Tail::Hundred
                             : counter.key == u"千" ? Tail::Thousand
                             : counter.key == u"万" ? Tail::TenThousand
                             : counter.key == u"億" ? Tail::HundredMillion
                                                    : Tail::Trillion;
    }
    return reading;
}

} // namespace fumikura::reading
