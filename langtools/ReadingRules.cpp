#include "ReadingRules.h"

#include "NumberReading.h"

#include <optional>
#include <string_view>

namespace fumikura::reading {

namespace {

// Full-width forms of the half-width katakana block U+FF61…U+FF9F, in order.
constexpr std::u16string_view kHalfWidthKana =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";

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

struct Count {
    QString text;
    size_t next = 0;    // the first morpheme after the count
    bool month = false; // the count ended with 月 (a date may follow)
    bool hour = false;  // the count ended with 時 (minutes may follow)
};

class Assembler {
public:
    Assembler(QStringView original, const FoldedText& folded, const std::vector<Morpheme>& ms)
        : original_(original), folded_(folded), text_(folded.text), ms_(analysersWords(ms)) {}

    QString run() {
        QString out;
        out.reserve(original_.size() * 2);
        qsizetype pos = 0;
        bool afterMonth = false, afterHour = false;
        for (size_t i = 0; i < ms_.size();) {
            const Morpheme& m = ms_[i];
            out += originalOf(original_, folded_, pos, m.begin);
            if (std::optional<Count> count = countAt(i, afterMonth, afterHour)) {
                out += count->text;
                i = count->next;
                pos = ms_[i - 1].end;
                afterMonth = count->month;
                afterHour = count->hour;
                continue;
            }
            out += wordReading(original_, folded_, m);
            afterMonth = namesMonth(QStringView(text_).mid(m.begin, m.end - m.begin));
            afterHour = false;
            pos = m.end;
            ++i;
        }
        out += originalOf(original_, folded_, pos, text_.size());
        return out;
    }

private:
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
    std::optional<Count> countAt(size_t i, bool afterMonth, bool afterHour) const {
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
        return Count{text, size_t(last) + 1, key == u"月", key == u"時"};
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
