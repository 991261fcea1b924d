#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace fumikura::proofread {

// The seasons of the seasonal greetings (時候のあいさつ): the wizard's own phrases, known by their
// exact text, and the usual 「〇〇の候」「〇〇のみぎり」「〇〇の折」 words and 見舞い greetings
// (the tables are in SeasonTables.cpp).

// A seasonal greeting found in a text.
struct GreetingSpan {
    qsizetype start = 0;  // UTF-16 units in the text
    qsizetype length = 0; // UTF-16 units
    QString text;         // the greeting as written, e.g. 「陽春の候」
    QList<int> months;    // the months it belongs to, 1 … 12, in order
};

// The months `greeting` belongs to, in order (「梅のつぼみもふくらみ。」 → {2}, 「紅葉の候」 →
// {10, 11}); empty for a text that is no seasonal greeting, or one that fits any month
// (the wizard's 「元気？」). The greeting may be a wizard phrase, with or without its final
// 「が。」 or 「。」, or one of the known words with 「の候」 and the like.
QList<int> greetingMonths(const QString& greeting);

// The position in `greetings` (the wizard's list, in its order) of the greeting that belongs to
// `date`'s month first of all: the one whose first month it is, else the first that includes it.
// -1 when none does.
int greetingIndexForDate(const QStringList& greetings, QDate date);

// Whether a greeting of `months` may stand in a letter dated `date`. The season turns gradually
// and a letter is written some days before it is read, so the last week of the month before and
// the first week of the month after count too (陽春 on 3月29日, 残暑 on 9月3日). A greeting
// without months fits any date.
bool greetingFits(const QList<int>& months, QDate date);

// "4月", "10〜11月", "12〜1月": the months as the wizard shows them beside a greeting.
QString monthsLabel(const QList<int>& months);

// A usual greeting of `month`, as a suggestion: 「新緑の候」 for 5.
QString usualGreetingOf(int month);

// Every seasonal greeting in `text`, in order, none overlapping.
QList<GreetingSpan> findGreetings(const QString& text);

// The letter's own date in `text`: a date written as a piece of its own (at the start of a line
// or at its end, before or after the closing word), as 「令和7年8月10日」「2025年4月5日」
// 「令和七年十一月三日」「3月15日」「十月吉日」. A date inside a sentence (「3月3日の会で」) is an
// event, not the letter's date, and is skipped. A date without a year takes `today`'s year.
std::optional<QDate> findLetterDate(const QString& text, QDate today);

} // namespace fumikura::proofread
