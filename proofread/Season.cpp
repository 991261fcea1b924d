#include "Season.h"

#include "Text.h"

#include <QRegularExpression>
#include <array>
#include <vector>

namespace fumikura::proofread {

namespace {

// A greeting and its months: `first` alone, or `first` to `last` across the year's end too.
struct SeasonWord {
    const char16_t* text;
    int first;
    int last = 0;
};

// The wizard's seasonal greetings, exactly as its phrase list holds them, from the new year to
// the onset of winter; the last one, 「元気？」, is casual and fits any month. Each is matched
// with or without its final 「が。」 or 「。」.
constexpr std::array<SeasonWord, 12> kWizardGreetings{{
    {u"新春とは申しながらまだ堪えがたい寒さが続きますが。", 1},
    {u"梅のつぼみもふくらみ。", 2},
    {u"日増しに暖かくなってまいりましたが。", 3},
    {u"桜花もすっかり咲きそろいましたが。", 4},
    {u"若葉かおるころとなりましたが。", 5},
    {u"爽やかな初夏を迎え。", 6},
    {u"蝉の声に更に暑さを覚え。", 7},
    {u"立秋とは名ばかりの暑さ続き。", 8},
    {u"さわやかな好季節をむかえ。", 9},
    {u"冷気は日増しに加わり。", 10},
    {u"追々寒さに向かいますが。", 11},
    {u"めっきり寒くなり。", 12},
}};

// The season words of 「〇〇の候」「〇〇のみぎり」「〇〇の砌」「〇〇の折」「〇〇の節」, by the
// months they are written in. Where the usual lists disagree (陽春 is March in some, April in
// others), both months are given: a greeting is marked only when it is plainly out of season. To
// add a word: its text and its months, first month first.
const SeasonWord kSeasonWords[] = {
    // January
    {u"初春", 1},
    {u"新春", 1},
    {u"迎春", 1},
    {u"頌春", 1},
    {u"厳寒", 1, 2},
    {u"極寒", 1, 2},
    {u"酷寒", 1, 2},
    {u"大寒", 1},
    {u"寒冷", 12, 1},
    {u"寒風", 1, 2},
    // February
    {u"立春", 2},
    {u"余寒", 2},
    {u"残寒", 2, 3},
    {u"春寒", 2, 3},
    {u"向春", 2},
    {u"梅花", 2},
    {u"晩冬", 2},
    {u"早春", 2, 3},
    {u"浅春", 2, 3},
    {u"寒明け", 2},
    // March
    {u"春暖", 3, 4},
    {u"軽暖", 3, 4},
    {u"春分", 3},
    {u"仲春", 3},
    {u"弥生", 3},
    {u"萌芽", 3},
    {u"春陽", 3, 4},
    {u"春色", 3, 4},
    // April
    {u"陽春", 3, 4},
    {u"桜花", 4},
    {u"花冷え", 4},
    {u"春風", 4},
    {u"晩春", 4, 5},
    {u"惜春", 4, 5},
    {u"麗春", 4},
    {u"清和", 4, 5},
    // May
    {u"新緑", 5},
    {u"若葉", 5},
    {u"青葉", 5, 6},
    {u"薫風", 5},
    {u"立夏", 5},
    {u"初夏", 5, 6},
    {u"万緑", 5, 6},
    {u"緑風", 5, 6},
    // June
    {u"入梅", 6},
    {u"梅雨", 6},
    {u"長雨", 6},
    {u"向暑", 6},
    {u"深緑", 6},
    {u"梅雨晴れ", 6},
    {u"短夜", 6},
    // July
    {u"盛夏", 7},
    {u"猛暑", 7, 8},
    {u"酷暑", 7, 8},
    {u"炎暑", 7, 8},
    {u"大暑", 7},
    {u"仲夏", 6, 7},
    {u"梅雨明け", 7},
    {u"三伏", 7, 8},
    {u"極暑", 7, 8},
    {u"炎夏", 7},
    // August
    {u"残暑", 8},
    {u"晩夏", 8},
    {u"立秋", 8},
    {u"処暑", 8, 9},
    {u"秋暑", 8, 9},
    {u"残炎", 8},
    {u"新涼", 8, 9},
    // September
    {u"初秋", 9},
    {u"新秋", 9},
    {u"秋涼", 9},
    {u"爽秋", 9},
    {u"清涼", 9},
    {u"白露", 9},
    {u"孟秋", 9},
    {u"野分", 9},
    {u"清秋", 9, 10},
    {u"秋晴", 9, 10},
    {u"秋晴れ", 9, 10},
    {u"仲秋", 9, 10},
    {u"中秋", 9},
    // October
    {u"秋冷", 10},
    {u"紅葉", 10, 11},
    {u"錦秋", 10, 11},
    {u"秋色", 10},
    {u"秋麗", 10},
    {u"寒露", 10},
    {u"菊花", 10, 11},
    {u"夜寒", 10, 11},
    {u"霜降", 10, 11},
    // November
    {u"晩秋", 11},
    {u"向寒", 11},
    {u"暮秋", 11},
    {u"落葉", 11},
    {u"初霜", 11},
    {u"立冬", 11},
    {u"深秋", 11},
    {u"季秋", 11},
    {u"霜秋", 11},
    // December
    {u"師走", 12},
    {u"初冬", 11, 12},
    {u"歳晩", 12},
    {u"歳末", 12},
    {u"季冬", 12},
    {u"極月", 12},
    {u"霜寒", 12},
    {u"寒気", 12, 1},
};

// The endings that make a season word a greeting.
const char16_t* const kGreetingEndings[] = {u"の候", u"のみぎり", u"の砌", u"の折", u"の節"};

// Seasonal cards named by their season: 「暑中お見舞い申し上げます」.
const SeasonWord kSeasonCards[] = {
    {u"寒中お見舞い", 1, 2}, {u"寒中見舞い", 1, 2}, {u"余寒お見舞い", 2, 3}, {u"余寒見舞い", 2, 3},
    {u"暑中お見舞い", 7, 8}, {u"暑中見舞い", 7, 8}, {u"残暑お見舞い", 8},    {u"残暑見舞い", 8},
};

// A usual greeting of each month, offered as the correction.
const char16_t* const kUsualGreeting[12] = {
    u"新春の候", u"立春の候", u"早春の候", u"陽春の候", u"新緑の候", u"初夏の候",
    u"盛夏の候", u"残暑の候", u"初秋の候", u"秋冷の候", u"晩秋の候", u"師走の候",
};

QList<int> toList(const SeasonWord& w) {
    QList<int> months{w.first};
    for (int m = w.first; w.last && m != w.last;) {
        m = m % 12 + 1;
        months.append(m);
    }
    return months;
}

// A wizard phrase without its final 「が。」 or 「。」: the part a writer keeps when the sentence
// goes on.
QString stemOf(const QString& phrase) {
    QString stem = phrase;
    if (stem.endsWith(u'。'))
        stem.chop(1);
    if (stem.endsWith(u'が'))
        stem.chop(1);
    return stem;
}

qsizetype matchingLength(const QString& text, qsizetype at, const QString& word) {
    return QStringView(text).mid(at).startsWith(word) ? word.size() : 0;
}

} // namespace

QList<int> greetingMonths(const QString& greeting) {
    const QString g = greeting.trimmed();
    for (const SeasonWord& w : kWizardGreetings) {
        const QString phrase = QString::fromUtf16(w.text);
        if (g == phrase || g == stemOf(phrase) || g + u'。' == phrase)
            return toList(w);
    }
    for (const SeasonWord& w : kSeasonCards)
        if (g.startsWith(QString::fromUtf16(w.text)))
            return toList(w);
    for (const SeasonWord& w : kSeasonWords) {
        const QString word = QString::fromUtf16(w.text);
        for (const char16_t* ending : kGreetingEndings)
            if (g == word + QString::fromUtf16(ending))
                return toList(w);
    }
    return {};
}

int greetingIndexForDate(const QStringList& greetings, QDate date) {
    if (!date.isValid())
        return -1;
    int includes = -1;
    for (int i = 0; i < greetings.size(); ++i) {
        const QList<int> months = greetingMonths(greetings[i]);
        if (!months.isEmpty() && months.first() == date.month())
            return i;
        if (includes < 0 && months.contains(date.month()))
            includes = i;
    }
    return includes;
}

bool greetingFits(const QList<int>& months, QDate date) {
    if (months.isEmpty() || !date.isValid())
        return true;
    constexpr int kGraceDays = 7;
    return months.contains(date.month()) || months.contains(date.addDays(kGraceDays).month()) ||
           months.contains(date.addDays(-kGraceDays).month());
}

QString monthsLabel(const QList<int>& months) {
    if (months.isEmpty())
        return {};
    if (months.size() == 1)
        return QStringLiteral("%1月").arg(months.first());
    return QStringLiteral("%1〜%2月").arg(months.first()).arg(months.last());
}

QString usualGreetingOf(int month) {
    return month >= 1 && month <= 12 ? QString::fromUtf16(kUsualGreeting[month - 1]) : QString();
}

namespace {

// Every written form of every greeting, made once: the wizard's phrases with and without their
// ending, the seasonal cards, and each season word with each greeting ending.
struct GreetingForm {
    QString text;
    QList<int> months;
    bool startsWord; // a season word: not inside a longer run of kanji (新初春)
};

const std::vector<GreetingForm>& greetingForms() {
    static const std::vector<GreetingForm> forms = [] {
        std::vector<GreetingForm> out;
        for (const SeasonWord& w : kWizardGreetings) {
            const QString phrase = QString::fromUtf16(w.text);
            out.push_back({phrase, toList(w), false});
            out.push_back({stemOf(phrase), toList(w), false});
        }
        for (const SeasonWord& w : kSeasonCards)
            out.push_back({QString::fromUtf16(w.text), toList(w), false});
        for (const SeasonWord& w : kSeasonWords)
            for (const char16_t* ending : kGreetingEndings)
                out.push_back(
                    {QString::fromUtf16(w.text) + QString::fromUtf16(ending), toList(w), true});
        return out;
    }();
    return forms;
}

} // namespace

QList<GreetingSpan> findGreetings(const QString& text) {
    QList<GreetingSpan> found;
    qsizetype i = 0;
    while (i < text.size()) {
        const GreetingForm* best = nullptr;
        for (const GreetingForm& form : greetingForms()) {
            if (form.text.front() != text[i] || (best && form.text.size() <= best->text.size()))
                continue;
            if (form.startsWord && i > 0 && isKanji(text[i - 1]))
                continue;
            if (matchingLength(text, i, form.text))
                best = &form;
        }
        if (best) {
            found.append({i, best->text.size(), best->text, best->months});
            i += best->text.size();
        } else {
            ++i;
        }
    }
    return found;
}

namespace {

// 「7」「７」「十一」「二十五」「元」 as a number; -1 when it is none.
int numberValue(QStringView digits) {
    if (digits == u"元")
        return 1;
    int value = 0;
    bool any = false;
    bool kanji = false;
    int tens = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            value = value * 10 + (u - u'0'), any = true;
        else if (u >= u'０' && u <= u'９')
            value = value * 10 + (u - u'０'), any = true;
        else {
            static const QString kDigits = QStringLiteral("〇一二三四五六七八九");
            const qsizetype d = kDigits.indexOf(c);
            if (c == u'十') {
                tens = (value == 0 ? 1 : value) * 10;
                value = 0;
            } else if (d >= 0) {
                value = value * 10 + int(d);
            } else {
                return -1;
            }
            kanji = any = true;
        }
    }
    if (!any)
        return -1;
    return kanji ? tens + value : value;
}

} // namespace

std::optional<QDate> findLetterDate(const QString& text, QDate today) {
    static const QRegularExpression kDate(QStringLiteral(
        "(?:(令和|平成)\\s*([0-9０-９]{1,2}|元|[〇一二三四五六七八九十]{1,3})\\s*年|"
        "([0-9０-９]{4})\\s*年)?\\s*([0-9０-９]{1,2}|[一二三四五六七八九十]{1,3})\\s*月\\s*"
        "(?:([0-9０-９]{1,2}|[一二三四五六七八九十]{1,3})\\s*日|(吉日))"
        "(?:\\s*[（(][日月火水木金土][）)])?"));
    for (auto it = kDate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype begin = m.capturedStart(), end = m.capturedEnd();
        qsizetype lineStart = text.lastIndexOf(u'\n', begin - 1) + 1;
        qsizetype lineEnd = text.indexOf(u'\n', end);
        if (lineEnd < 0)
            lineEnd = text.size();
        const bool aloneBefore =
            QStringView(text).mid(lineStart, begin - lineStart).trimmed().isEmpty();
        const QStringView after = QStringView(text).mid(end, lineEnd - end);
        const bool aloneAfter = after.trimmed().isEmpty() || after.trimmed() == u"。";
        const bool spaceAfter = after.isEmpty() || after.front().isSpace();
        // At the start of its line and followed by a space, or last on its line.
        if (!((aloneBefore && spaceAfter) || aloneAfter))
            continue;
        int year = today.isValid() ? today.year() : 2000;
        if (m.capturedLength(1)) {
            const int eraYear = numberValue(m.capturedView(2));
            year = (m.capturedView(1) == u"令和" ? 2018 : 1988) + eraYear;
        } else if (m.capturedLength(3)) {
            year = numberValue(m.capturedView(3));
        }
        const int month = numberValue(m.capturedView(4));
        const int day = m.capturedLength(6) ? 15 : numberValue(m.capturedView(5));
        const QDate date(year, month, day);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace fumikura::proofread
