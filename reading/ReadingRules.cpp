#include "ReadingRules.h"

#include "NumberReading.h"

#include <optional>
#include <string_view>
#include <utility>

namespace fumikura::reading {

namespace {

// Full-width forms of the half-width katakana block U+FF61…U+FF9F, in order.
constexpr std::u16string_view kHalfWidthKana =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";

// Variant forms of kanji common in family and shop names that the dictionary does not know, with
// the standard form it does know. The compatibility ideographs (U+F900…U+FAFF) that Unicode maps
// to a unified one are found through that mapping instead; 﨑 is not one of them.
constexpr std::pair<char16_t, char16_t> kVariantKanji[] = {
    {u'\uFA11', u'崎'}, // 﨑
    {u'嵜', u'崎'},     {u'髙', u'高'}, {u'德', u'徳'}, {u'邊', u'辺'},     {u'邉', u'辺'},
    {u'濵', u'浜'},     {u'栁', u'柳'}, {u'槗', u'橋'}, {u'\uFA14', u'欅'},
};
// 𠮷 (U+20BB7), outside the basic plane, as its two UTF-16 units.
constexpr char16_t kTsuchiYoshi[] = {0xD842, 0xDFB7};

char16_t standardKanji(char16_t u) {
    for (const auto& [variant, standard] : kVariantKanji)
        if (u == variant)
            return standard;
    if (u >= 0xF900 && u <= 0xFAFF) {
        const QString unified = QChar(u).decomposition();
        if (unified.size() == 1)
            return unified.front().unicode();
    }
    return 0;
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The katakana that takes a voiced mark (カ → ガ), or 0.
char16_t withVoicedMark(char16_t kana, bool semiVoiced) {
    if (!semiVoiced && kana == u'ウ')
        return u'ヴ';
    const bool hRow = kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0;
    if (hRow)
        return char16_t(kana + (semiVoiced ? 2 : 1));
    if (semiVoiced)
        return 0;
    // カ…ト: each kana that can be voiced is followed by its voiced form (ッ aside).
    constexpr std::u16string_view voiceable = u"カキクケコサシスセソタチツテト";
    return voiceable.find(kana) != std::u16string_view::npos ? char16_t(kana + 1) : 0;
}

// The original text of the folded span [begin, end).
QStringView originalOf(QStringView original, const FoldedText& folded, qsizetype begin,
                       qsizetype end) {
    const qsizetype from = folded.origin[size_t(begin)];
    return original.mid(from, folded.origin[size_t(end)] - from);
}

// The reading of one word outside the number rules.
QString wordReading(QStringView original, const FoldedText& folded, const Morpheme& m) {
    bool kana = false, kanji = false;
    for (qsizetype i = m.begin; i < m.end; ++i) {
        const QChar c = folded.text[i];
        kana = kana || isKana(c);
        kanji = kanji || isKanji(c);
    }
    if (!kanji && !kana)
        return originalOf(original, folded, m.begin, m.end).toString();
    if (!kanji) {
        // Kana as written, in hiragana; letters and signs beside it as the user wrote them.
        QString out;
        for (qsizetype i = m.begin; i < m.end; ++i) {
            const QChar c = folded.text[i];
            if (isKana(c))
                out += toHiragana(QStringView(&c, 1));
            else
                out += originalOf(original, folded, i, i + 1);
        }
        return out;
    }
    if (!m.reading.isEmpty())
        return toHiragana(m.reading);
    // A word the dictionary does not know: kept as written, never dropped.
    return originalOf(original, folded, m.begin, m.end).toString();
}

// Words after which 1日 is the first of the month.
bool namesMonth(QStringView word) {
    for (std::u16string_view month :
         {u"毎月", u"翌月", u"来月", u"今月", u"先月", u"同月", u"前月", u"各月"})
        if (word == QStringView(month.data(), qsizetype(month.size())))
            return true;
    return false;
}

// Words after 十分 that make it a span of ten minutes rather than "enough".
bool startsWithSpanWord(QStringView text) {
    for (std::u16string_view word : {u"間", u"後", u"前", u"ほど", u"程", u"くらい", u"ぐらい",
                                     u"過ぎ", u"すぎ", u"以内", u"以上", u"おき", u"ごと"})
        if (text.startsWith(QStringView(word.data(), qsizetype(word.size()))))
            return true;
    return false;
}

bool isOneOf(QStringView word, std::initializer_list<std::u16string_view> words) {
    for (std::u16string_view w : words)
        if (word == QStringView(w.data(), qsizetype(w.size())))
            return true;
    return false;
}

bool isNoun(WordClass c) {
    return c >= WordClass::Noun && c <= WordClass::NounDependent;
}

// The day of the week written as one kanji, as in （月） after a date, or 祝 for a holiday.
const char16_t* weekdayReading(QChar c) {
    switch (c.unicode()) {
    case u'月':
        return u"げつ";
    case u'火':
        return u"か";
    case u'水':
        return u"すい";
    case u'木':
        return u"もく";
    case u'金':
        return u"きん";
    case u'土':
        return u"ど";
    case u'日':
        return u"にち";
    case u'祝':
        return u"しゅく";
    default:
        return nullptr;
    }
}

struct Count {
    QString text;
    size_t next = 0;          // the first morpheme after the count
    bool month = false;       // the count ended with 月 (a date may follow)
    bool monthDigits = false; // that month was written in digits (4月)
    bool hour = false;        // the count ended with 時 (minutes may follow)
    QStringView counter = {}; // the counter the count ended with
};

class Assembler {
public:
    Assembler(QStringView original, const FoldedText& folded, const std::vector<Morpheme>& ms)
        : original_(original), folded_(folded), text_(folded.text), ms_(analysersWords(ms)) {}

    QString run() {
        QString out;
        out.reserve(original_.size() * 2);
        qsizetype pos = 0;
        bool afterMonth = false, afterMonthDigits = false, afterHour = false;
        // The counter of a count that ends where the next word starts (一晩 before 中).
        QStringView counterBefore;
        qsizetype countEnd = -1;
        QString previousReading;
        for (size_t i = 0; i < ms_.size();) {
            const Morpheme& m = ms_[i];
            out += originalOf(original_, folded_, pos, m.begin);
            std::optional<Count> count = weekdaysAt(i);
            if (!count)
                count = countAt(i, afterMonth, afterMonthDigits, afterHour);
            if (count) {
                out += count->text;
                i = count->next;
                pos = ms_[i - 1].end;
                afterMonth = count->month;
                afterMonthDigits = count->monthDigits;
                afterHour = count->hour;
                counterBefore = count->counter;
                countEnd = pos;
                previousReading = count->text;
                continue;
            }
            const QStringView word = textOf(m);
            std::optional<QString> reading = readingByNeighbours(
                i, countEnd == m.begin ? counterBefore : QStringView(), previousReading);
            previousReading = reading ? *reading : wordReading(original_, folded_, m);
            out += previousReading;
            // A month named before 1日 still names it across の (7月の1日, 翌月の一日).
            afterMonth = namesMonth(word) || (afterMonth && word == u"の");
            afterMonthDigits = false;
            afterHour = false;
            countEnd = -1;
            pos = m.end;
            ++i;
        }
        out += originalOf(original_, folded_, pos, text_.size());
        return out;
    }

private:
    QStringView textOf(const Morpheme& m) const {
        return QStringView(text_).mid(m.begin, m.end - m.begin);
    }

    // The word before `i` when nothing stands between the two, or nullptr.
    const Morpheme* before(size_t i, size_t back = 1) const {
        if (i < back)
            return nullptr;
        for (size_t k = i - back; k < i; ++k)
            if (ms_[k].end != ms_[k + 1].begin)
                return nullptr;
        return &ms_[i - back];
    }
    const Morpheme* after(size_t i) const {
        return i + 1 < ms_.size() && ms_[i + 1].begin == ms_[i].end ? &ms_[i + 1] : nullptr;
    }

    // Days of the week in brackets after a date or in a notice: （土）, (月・祝), （火）（木）.
    // They are read as the names of the days (げつ, か, …), never as the words moon, fire, ….
    std::optional<Count> weekdaysAt(size_t i) const {
        const qsizetype begin = ms_[i].begin;
        if (begin == 0 || (text_[begin - 1] != u'(' && text_[begin - 1] != u'（'))
            return std::nullopt;
        QString text;
        qsizetype end = begin;
        bool day = false;
        for (; end < text_.size() && text_[end] != u')' && text_[end] != u'）'; ++end) {
            if (end - begin > 8)
                return std::nullopt;
            if (const char16_t* name = weekdayReading(text_[end])) {
                text += QString::fromUtf16(name);
                day = true;
            } else if (text_[end] == u'・' || text_[end] == u'、' || text_[end] == u',') {
                text += originalOf(original_, folded_, end, end + 1);
            } else {
                return std::nullopt;
            }
        }
        const long last = day && end < text_.size() ? endingAt(i, end) : -1;
        if (last < 0)
            return std::nullopt;
        return Count{text, size_t(last) + 1};
    }

    // The reading of word `i` where its neighbours decide between the dictionary's readings;
    // nothing where the dictionary's reading stands. `counter`: the counter of a count that ends
    // where the word starts; `previous`: the reading given to the word before.
    std::optional<QString> readingByNeighbours(size_t i, QStringView counter,
                                               const QString& previous) const {
        const Morpheme& m = ms_[i];
        const QStringView word = textOf(m);
        const Morpheme* prev = before(i);
        const QStringView prevWord = prev ? textOf(*prev) : QStringView();

        // 中 after a span of time or a whole place is "all through" (一晩中, 今日中, 世界中);
        // after an activity or a part of the day it is "during" (会議中, 午前中).
        if (word == u"中" && (!counter.isEmpty() || (prev && isNoun(prev->word)))) {
            static const QString all = QStringLiteral("じゅう"), during = QStringLiteral("ちゅう");
            if (!counter.isEmpty())
                return isOneOf(counter, {u"日", u"晩", u"年", u"夜"}) ? all : during;
            if (prev->word == WordClass::NounPlace ||
                isOneOf(prevWord, {u"今日", u"明日", u"今年", u"今夜", u"今晩", u"一晩", u"一日",
                                   u"年",   u"夜",   u"世界", u"体",   u"家",   u"町",   u"村",
                                   u"国",   u"部屋", u"学校", u"会社", u"県",   u"市",   u"街"}))
                return all;
            return during;
        }

        // 方 is a person (かた) after あの or どの, after a clause (参加される方), and after
        // "noun の" where the noun is not a pronoun, a place or a direction (担当の方); it is
        // the side (ほう) in comparisons (した方がいい, こちらの方が安い) and directions.
        if (word == u"方" && m.reading == u"ホウ" && prev) {
            static const QString person = QStringLiteral("かた");
            if (prev->word == WordClass::Adnominal)
                return isOneOf(prevWord, {u"あの", u"どの"}) ? std::optional(person) : std::nullopt;
            if (prev->word == WordClass::Verb || prev->word == WordClass::Auxiliary) {
                const Morpheme* next = after(i);
                const Morpheme* nextNext = next ? after(i + 1) : nullptr;
                const bool comparison = next && isOneOf(textOf(*next), {u"が", u"も"}) &&
                                        nextNext && nextNext->word == WordClass::Adjective;
                return comparison ? std::nullopt : std::optional(person);
            }
            const Morpheme* owner = prevWord == u"の" ? before(i, 2) : nullptr;
            if (owner && owner->word != WordClass::NounPronoun &&
                owner->word != WordClass::NounPlace &&
                !isOneOf(textOf(*owner),
                         {u"東", u"西", u"南", u"北", u"上", u"下", u"右", u"左", u"前", u"後ろ",
                          u"奥", u"手前", u"駅", u"山", u"海", u"川", u"向こう"}))
                return person;
            return std::nullopt;
        }

        // 方 as a suffix of respect after a noun of people is voiced: 先生方, あなた方.
        if (word == u"方" && m.reading == u"カタ" && m.word == WordClass::NounSuffix && prev &&
            (prev->word == WordClass::Noun || prev->word == WordClass::NounPronoun))
            return QStringLiteral("がた");

        // 間 as a stretch of time (あいだ) after an adjective, a clause or "noun の" (長い間,
        // 待っている間, 留守の間); ま stays in set phrases (あっという間, いつの間に, 床の間).
        if (word == u"間" && m.reading == u"マ" && prev) {
            static const QString stretch = QStringLiteral("あいだ");
            if (prev->word == WordClass::Adjective)
                return stretch;
            if (prev->word == WordClass::Verb || prev->word == WordClass::Auxiliary)
                return isOneOf(prevWord, {u"いう", u"言う", u"瞬く", u"見る"})
                           ? std::nullopt
                           : std::optional(stretch);
            const Morpheme* owner = prevWord == u"の" ? before(i, 2) : nullptr;
            if (owner && !isOneOf(textOf(*owner), {u"いつ", u"床", u"茶", u"束", u"仏", u"次"}))
                return stretch;
            return std::nullopt;
        }

        // 下手 joined to the noun or verb before it is voiced: 料理下手, 口下手, 話し下手.
        if (word == u"下手" && prev && (isNoun(prev->word) || prev->word == WordClass::Verb) &&
            prev->word != WordClass::NounPronoun)
            return QStringLiteral("べた");

        // 降 after rain or snow is 降る (ふる), not 降りる (おりる): 雪が降りそう.
        if (word.startsWith(u'降') && m.reading.startsWith(u'オ')) {
            for (size_t back = 1; back <= 3; ++back) {
                const Morpheme* w = before(i, back);
                if (w && (textOf(*w).contains(u'雨') || textOf(*w).contains(u'雪')))
                    return QStringLiteral("ふ") + toHiragana(QStringView(m.reading).mid(1));
            }
            return std::nullopt;
        }

        // 々 that the dictionary split from the kanji it repeats: the kanji's reading again. After
        // anything but one kanji there is nothing to repeat, and 々 stays as written.
        if (word == u"々" && prev && prev->end - prev->begin == 1 && isKanji(text_[prev->begin]) &&
            text_[prev->begin] != u'々' && !previous.isEmpty())
            return previous;
        return std::nullopt;
    }

    // The words of `ms` in order and inside the text. Words out of order or outside it are not
    // the analyser's: they are dropped before anything looks at them, so that a number's end can
    // never be found in one of them.
    std::vector<Morpheme> analysersWords(const std::vector<Morpheme>& ms) const {
        std::vector<Morpheme> words;
        words.reserve(ms.size());
        qsizetype pos = 0;
        for (const Morpheme& m : ms) {
            if (m.begin < pos || m.end <= m.begin || m.end > text_.size())
                continue;
            words.push_back(m);
            pos = m.end;
        }
        return words;
    }

    // The morpheme that ends exactly at `end`, searching from `from`; -1 when `end` falls
    // inside a morpheme or between them.
    long endingAt(size_t from, qsizetype end) const {
        for (size_t j = from; j < ms_.size() && ms_[j].begin < end; ++j)
            if (ms_[j].end == end)
                return long(j);
        return -1;
    }

    bool allNumerals(size_t from, long to) const {
        for (long j = long(from); j <= to; ++j)
            if (!ms_[size_t(j)].numeral)
                return false;
        return true;
    }

    // A number that starts at morpheme `i`, with the counter after it; nothing when the rules do
    // not apply there (the words are then read one by one).
    std::optional<Count> countAt(size_t i, bool afterMonth, bool afterMonthDigits,
                                 bool afterHour) const {
        const qsizetype begin = ms_[i].begin;
        const QStringView rest = QStringView(text_).mid(begin);
        if (rest.isEmpty())
            return std::nullopt;
        const bool digits = isAsciiDigit(rest.front());
        const qsizetype numberLength = digits ? arabicNumberLength(rest) : kanjiNumberLength(rest);
        if (!numberLength)
            return std::nullopt;
        const std::optional<SpokenNumber> number =
            digits ? readArabic(rest.first(numberLength)) : readKanji(rest.first(numberLength));
        if (!number)
            return std::nullopt;
        const qsizetype numberEnd = begin + numberLength;
        const long numberLast = endingAt(i, numberEnd);
        // A kanji number must be one the dictionary took for a number (一 in 一緒 is not), unless
        // one word holds both number and counter (一日, 四月).
        const bool numeralWords =
            numberLast >= 0 && (allNumerals(i, numberLast) || number->tail == Tail::What);

        const Counter* counter = counterAt(QStringView(text_).mid(numberEnd), digits);
        long last = counter ? endingAt(i, numberEnd + counterLength(*counter)) : -1;
        if (!counter || last < 0) {
            // No counter: digits stay as they are; a kanji number is read as a number.
            if (digits || !numeralWords || number->tail == Tail::What)
                return std::nullopt;
            return Count{number->kana(), size_t(numberLast) + 1};
        }
        if (!digits && !numeralWords && !(last == long(i)))
            return std::nullopt;

        qsizetype end = numberEnd + counterLength(*counter);
        const QStringView after = QStringView(text_).mid(end);
        CountContext context;
        context.date = afterMonth || after.startsWith(u'(') || after.startsWith(u'（');
        context.plainDate = digits && afterMonthDigits;
        context.minutes = afterHour || startsWithSpanWord(after);
        CountReading reading = readCount(*number, *counter, digits, context);
        QString text =
            digits && !reading.fused
                ? originalOf(original_, folded_, begin, numberEnd).toString() + reading.kana
                : reading.kana;
        // After digits a multiplier may carry another counter: 3千円, 5万人.
        while (digits && isMultiplier(*counter) && !reading.fused) {
            const Counter* next = counterAt(QStringView(text_).mid(end), true);
            const long nextLast = next ? endingAt(size_t(last), end + counterLength(*next)) : -1;
            if (nextLast < 0)
                break;
            reading = readCount(reading.after, *next, true, context);
            text += reading.kana;
            end += counterLength(*next);
            last = nextLast;
            counter = next;
        }
        const QStringView key =
            QStringView(text_).mid(end - counterLength(*counter), counterLength(*counter));
        return Count{text, size_t(last) + 1, key == u"月", digits && key == u"月", key == u"時",
                     key};
    }

    QStringView original_;
    const FoldedText& folded_;
    const QString& text_;
    const std::vector<Morpheme> ms_;
};

} // namespace

bool isKana(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x309D && u <= 0x309F) ||
           (u >= 0x30A1 && u <= 0x30FA) || (u >= 0x30FC && u <= 0x30FF) ||
           (u >= 0x31F0 && u <= 0x31FF);
}

bool isKanji(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0xF900 && u <= 0xFAFF) || u == 0x3005 || u == 0x3006 || u == 0x3007 ||
           (u >= 0xD840 && u <= 0xD8BF);
}

QString toHiragana(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
            *o++ = QChar(char16_t(u - 0x60));
        else
            *o++ = c;
    }
    return out;
}

FoldedText fold(QStringView original) {
    FoldedText folded;
    folded.text.reserve(original.size());
    folded.origin.reserve(size_t(original.size()) + 1);
    for (qsizetype i = 0; i < original.size(); ++i) {
        const char16_t u = original[i].unicode();
        if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
            (u >= 0xFF41 && u <= 0xFF5A)) {
            folded.text += QChar(char16_t(u - 0xFEE0));
        } else if (u >= 0xFF61 && u <= 0xFF9F) {
            char16_t full = kHalfWidthKana[u - 0xFF61];
            // A half-width voiced mark joins the kana before it: ｶﾞ → ガ, ﾊﾟ → パ.
            if (i + 1 < original.size() &&
                (original[i + 1] == u'\xFF9E' || original[i + 1] == u'\xFF9F')) {
                if (const char16_t joined = withVoicedMark(full, original[i + 1] == u'\xFF9F')) {
                    folded.text += QChar(joined);
                    folded.origin.push_back(i);
                    ++i;
                    continue;
                }
            }
            folded.text += QChar(full);
        } else if (const char16_t standard = standardKanji(u)) {
            folded.text += QChar(standard);
        } else if (u == kTsuchiYoshi[0] && i + 1 < original.size() &&
                   original[i + 1] == QChar(kTsuchiYoshi[1])) {
            folded.text += QChar(u'吉');
            folded.origin.push_back(i);
            ++i;
            continue;
        } else {
            folded.text += original[i];
        }
        folded.origin.push_back(i);
    }
    folded.origin.push_back(original.size());
    return folded;
}

QString assemble(QStringView original, const FoldedText& folded,
                 const std::vector<Morpheme>& morphemes) {
    return Assembler(original, folded, morphemes).run();
}

} // namespace fumikura::reading
