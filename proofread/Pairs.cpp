/*
 * Holds the tables of opening words, with each word's style and usual closings, and the formal and
 * casual closing words, all as UTF-16 literals. The lookups (openingWord, usualClosings,
 * closingFits, omitsPreamble) match whole words exactly against these tables. findOpening and
 * findClosings scan a letter's text for table words that stand at word boundaries, returning spans
 * in UTF-16 units.
 */
#include "Pairs.h"

#include <QRegularExpression>

namespace fumikura::proofread {

namespace {

// The closings string is split on 「・」 only when a row is looked up, so the first listed closing
// becomes the first of Opening::closings.
struct OpeningRow {
    const char16_t* word;
    OpeningStyle style;
    const char16_t* closings; // separated by 「・」, the most usual first
};

// Opening words and their usual closing words. かしこ, the closing of a letter written by a
// woman, may close any formal opening, so it is listed with each. To add an opening word: its
// text, its style and its closings.
const OpeningRow kOpenings[] = {
    {u"拝啓", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"拝呈", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"啓上", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"一筆啓上", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"初めてお手紙を差し上げますことをお許し下さい", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"初めてお手紙を差し上げます", OpeningStyle::Formal, u"敬具・拝具・かしこ"},
    {u"謹啓", OpeningStyle::VeryFormal, u"謹白・敬白・謹言・かしこ"},
    {u"謹呈", OpeningStyle::VeryFormal, u"謹白・敬白・謹言・かしこ"},
    {u"恭啓", OpeningStyle::VeryFormal, u"謹白・敬白・謹言・かしこ"},
    {u"粛啓", OpeningStyle::VeryFormal, u"謹白・敬白・謹言・かしこ"},
    {u"前略", OpeningStyle::NoPreamble, u"草々・早々・不一・不備・かしこ"},
    {u"冠省", OpeningStyle::NoPreamble, u"草々・早々・不一・不備・かしこ"},
    {u"略啓", OpeningStyle::NoPreamble, u"草々・早々・不一・不備・かしこ"},
    {u"前略ごめんください", OpeningStyle::NoPreamble, u"かしこ・草々"},
    {u"急啓", OpeningStyle::Urgent, u"草々・早々・不一・不備・かしこ"},
    {u"急白", OpeningStyle::Urgent, u"草々・早々・不一・不備・かしこ"},
    {u"急呈", OpeningStyle::Urgent, u"草々・早々・不一・不備・かしこ"},
    {u"拝復", OpeningStyle::Reply, u"敬具・拝答・敬答・かしこ"},
    {u"復啓", OpeningStyle::Reply, u"敬具・拝答・敬答・かしこ"},
    {u"敬復", OpeningStyle::Reply, u"敬具・拝答・敬答・かしこ"},
    {u"謹復", OpeningStyle::Reply, u"謹言・謹白・敬白・かしこ"},
    {u"再啓", OpeningStyle::Again, u"敬具・再拝・拝具・かしこ"},
    {u"再呈", OpeningStyle::Again, u"敬具・再拝・拝具・かしこ"},
    {u"追啓", OpeningStyle::Again, u"敬具・再拝・拝具・かしこ"},
    {u"一筆申し上げます", OpeningStyle::Womens, u"かしこ・あらあらかしこ・めでたくかしこ"},
    {u"一筆申し上げ候", OpeningStyle::Womens, u"かしこ・あらあらかしこ・めでたくかしこ"},
    {u"こんにちは", OpeningStyle::Casual, u""},
    {u"こんばんは", OpeningStyle::Casual, u""},
    {u"やっほー", OpeningStyle::Casual, u""},
    {u"やあ", OpeningStyle::Casual, u""},
};

// The formal closing words, and the casual closings (the wizard's among them). A casual letter
// may end with any casual closing; a formal one with the closings of its opening word.
const char16_t* const kFormalClosings[] = {
    u"敬具", u"拝具", u"敬白", u"謹白", u"謹言",   u"草々",           u"早々",           u"不一",
    u"不備", u"拝答", u"敬答", u"再拝", u"かしこ", u"あらあらかしこ", u"めでたくかしこ",
};
// Casual openings have empty closings strings in the table; their closings come from this list
// instead.
const char16_t* const kCasualClosings[] = {
    u"お返事まで\u3000ごめん下さいませではまた",
    u"さようなら",
    u"さよなら",
    u"ばいばい",
    u"バイバイ",
    u"またね",
    u"じゃあね",
    u"ではまた",
    u"それではまた",
};

// A new list is built on every call.
QStringList casualClosings() {
    QStringList list;
    for (const char16_t* c : kCasualClosings)
        list.append(QString::fromUtf16(c));
    return list;
}

// Exact, whole-string comparison, first row in table order; a word with extra text around it is
// not found.
const OpeningRow* findRow(const QString& word) {
    for (const OpeningRow& row : kOpenings)
        if (word == QString::fromUtf16(row.word))
            return &row;
    return nullptr;
}

// A closing may start at the text's start, after white space, after 「。」「！」「？」 (full or half
// width), or after 「」」.
bool isBoundaryBefore(const QString& text, qsizetype at) {
    if (at == 0)
        return true;
    const QChar c = text[at - 1];
    return c.isSpace() || c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?' ||
           c == u'」';
}

// Only white space or the text's end may follow, so 「敬具。」 is not taken as a closing.
bool isBoundaryAfter(const QString& text, qsizetype at) {
    return at == text.size() || text[at].isSpace();
}

} // namespace

std::optional<Opening> openingWord(const QString& word) {
    const OpeningRow* row = findRow(word);
    if (!row)
        return std::nullopt;
    Opening opening{word, row->style, {}};
    // 拝啓 → 敬具, 拝具, かしこ; こんにちは → the whole casual list.
    opening.closings = row->style == OpeningStyle::Casual
                           ? casualClosings()
                           : QString::fromUtf16(row->closings).split(u'・');
    return opening;
}

QStringList usualClosings(const QString& word) {
    const std::optional<Opening> opening = openingWord(word);
    return opening ? opening->closings : QStringList();
}

bool isClosingWord(const QString& closing) {
    for (const char16_t* c : kFormalClosings)
        if (closing == QString::fromUtf16(c))
            return true;
    // The formal table is searched first, then the casual closings.
    return casualClosings().contains(closing);
}

bool closingFits(const QString& opening, const QString& closing) {
    const std::optional<Opening> o = openingWord(opening);
    // Unknown words always fit, so only a pair of two known words can produce a mismatch.
    if (!o || !isClosingWord(closing))
        return true;
    return o->closings.contains(closing);
}

bool omitsPreamble(const QString& opening) {
    const OpeningRow* row = findRow(opening);
    return row && (row->style == OpeningStyle::NoPreamble || row->style == OpeningStyle::Urgent);
}

std::optional<WordSpan> findOpening(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The letter's date may come first, on the same line.
    static const QRegularExpression kLeadingDate(
        QStringLiteral("\\G(?:(?:令和|平成)\\s*\\S{1,3}\\s*年|[0-9０-９]{4}\\s*年)?\\s*[0-9０-"
                       "９一二三四五六七八九十]{1,3}"
                       "\\s*月\\s*(?:[0-9０-９一二三四五六七八九十]{1,3}\\s*日|吉日)\\s+"));
    // \G anchors the date at i, right after the leading white space. A date such as 「令和7年1月20日」 or
    // 「2025年3月吉日」 must be followed by white space, and i then moves past it.
    if (const QRegularExpressionMatch m = kLeadingDate.match(text, i); m.hasMatch())
        i = m.capturedEnd();
    WordSpan best;
    for (const OpeningRow& row : kOpenings) {
        const QString word = QString::fromUtf16(row.word);
        // The longest table word at i wins, so 「前略ごめんください」 is preferred over 「前略」.
        if (!QStringView(text).mid(i).startsWith(word) || word.size() <= best.length)
            continue;
        const qsizetype end = i + word.size();
        // 「拝啓」 must stand alone; a phrase (一筆申し上げます) may run into its sentence.
        const bool standsAlone = end == text.size() || text[end].isSpace() || text[end] == u'、' ||
                                 text[end] == u'。' || text[end] == u'！' || word.size() > 4;
        if (standsAlone)
            best = {i, word.size(), word};
    }
    // A length of 0 means no row matched at i.
    if (best.length == 0)
        return std::nullopt;
    return best;
}

QList<WordSpan> findClosings(const QString& text) {
    QList<WordSpan> found;
    // Casual and formal closings are searched together; the longest word matching at a position
    // wins.
    QStringList words = casualClosings();
    for (const char16_t* c : kFormalClosings)
        words.append(QString::fromUtf16(c));
    // Each position that has a boundary before it is tried.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBoundaryBefore(text, i))
            continue;
        WordSpan best;
        for (const QString& word : words)
            if (word.size() > best.length && QStringView(text).mid(i).startsWith(word) &&
                isBoundaryAfter(text, i + word.size()))
                best = {i, word.size(), word};
        if (best.length) {
            found.append(best);
            // After a match the scan jumps to the word's last unit, and the loop's ++i moves past
            // it, so no shorter closing is found inside a longer one.
            i += best.length - 1;
        }
    }
    return found;
}

} // namespace fumikura::proofread
