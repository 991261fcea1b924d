// The season of the wizard's greetings, the letter's date, and the pairs of opening and closing
// words, as the wizard asks about its picks.

#include "Etiquette.h"

#include "Pairs.h"
#include "PhraseTables.h"
#include "QtPrinters.h"
#include "Season.h"

#include <gtest/gtest.h>

using namespace fumikura::proofread;
using fumikura::PhraseTable;

namespace {

// Read once from the wizard's phrase table and kept for every test.
const QStringList& wizardGreetings() {
    static const QStringList list = fumikura::phrases(PhraseTable::SeasonalGreetings);
    return list;
}

// A phrase added to the wizard's table fails here until greetingMonths knows its month. Only 元気？
// may have none.
TEST(SeasonTest, everyWizardGreetingButTheCasualOneHasItsMonth) {
    for (const QString& greeting : wizardGreetings()) {
        if (greeting == QStringLiteral("元気？"))
            EXPECT_TRUE(greetingMonths(greeting).isEmpty());
        else
            EXPECT_FALSE(greetingMonths(greeting).isEmpty()) << greeting.toStdString();
    }
}

TEST(SeasonTest, thisMonthsGreetingFollowsTheListFromTheNewYearToWinter) {
    // The list runs from January to December: a fixed date of each month picks its own item.
    for (int month = 1; month <= 12; ++month) {
        // Day 10 of each month gives index month-1 only if the list runs January to December and
        // each item's first month is its own month.
        const int index = greetingIndexForDate(wizardGreetings(), QDate(2025, month, 10));
        EXPECT_EQ(index, month - 1) << month;
        // A one-month greeting is labelled 「%1月」, so each item must belong to exactly one month.
        EXPECT_EQ(monthsLabel(greetingMonths(wizardGreetings().value(index))),
                  QStringLiteral("%1月").arg(month));
    }
    // An invalid date picks nothing.
    EXPECT_EQ(greetingIndexForDate(wizardGreetings(), QDate()), -1);
}

TEST(SeasonTest, aGreetingFitsItsMonthsAndTheWeekAround) {
    const QList<int> spring = greetingMonths(QStringLiteral("陽春の候"));
    EXPECT_EQ(monthsLabel(spring), QStringLiteral("3〜4月"));
    EXPECT_TRUE(greetingFits(spring, QDate(2025, 4, 30)));
    // 陽春 is {3, 4}. For 5月6日, seven days back is 4月29日, so it fits. For 5月9日, the week either side
    // gives 5月2日 and 5月16日, both May, so it does not.
    EXPECT_TRUE(greetingFits(spring, QDate(2025, 5, 6)));
    EXPECT_FALSE(greetingFits(spring, QDate(2025, 5, 9)));
    EXPECT_FALSE(greetingFits(spring, QDate(2025, 10, 20)));
    // Across the year's end.
    const QList<int> cold = greetingMonths(QStringLiteral("寒冷の候"));
    // 寒冷 is written 12 to 1, and toList wraps 12 to 1 through m % 12 + 1.
    EXPECT_EQ(cold, (QList<int>{12, 1}));
    EXPECT_TRUE(greetingFits(cold, QDate(2026, 1, 20)));
    // 7月1日 with the week either side gives 6月24日 and 7月8日, and neither month is in {12, 1}.
    EXPECT_FALSE(greetingFits(cold, QDate(2025, 7, 1)));
}

// A letter line and the date findLetterDate must return for it.
struct DateCase {
    const char* text;
    QDate date; // invalid: none
};

class LetterDateTest : public ::testing::TestWithParam<DateCase> {};

// Today is 2025-06-15, which gives 「3月15日」 its year.
TEST_P(LetterDateTest, findsTheDateTheLetterCarries) {
    EXPECT_EQ(
        findLetterDate(QString::fromUtf8(GetParam().text), QDate(2025, 6, 15)).value_or(QDate()),
        GetParam().date);
}

// 令和七年 is 2018 + 7, 十一 reads as ten plus one, and 吉日 is day 15; 元 is year 1, giving 2019. A date
// followed by 「の」 or 「に」 is neither last on its line nor followed by a space. 2月30日 is no valid
// date. So these three give none.
INSTANTIATE_TEST_SUITE_P(
    Dates, LetterDateTest,
    ::testing::Values(DateCase{"令和7年8月10日　初春の候、", QDate(2025, 8, 10)},
                      DateCase{"拝啓　…敬具　令和七年十一月三日", QDate(2025, 11, 3)},
                      DateCase{"２０２４年１２月２５日\n拝啓", QDate(2024, 12, 25)},
                      DateCase{"3月15日　拝啓", QDate(2025, 3, 15)},
                      DateCase{"敬具\n令和元年十月吉日", QDate(2019, 10, 15)},
                      DateCase{"3月3日の会でお目にかかれるのを楽しみに。", QDate()},
                      DateCase{"8月20日に伺います。", QDate()},
                      DateCase{"敬具　2025年2月30日", QDate()}));

// value(0) is the first closing listed for the opening. An unknown opening word, such as 敬具, lists
// none.
TEST(PairsTest, eachOpeningWordListsItsUsualClosingWordsFirst) {
    EXPECT_EQ(usualClosings(QStringLiteral("拝啓")).value(0), QStringLiteral("敬具"));
    EXPECT_EQ(usualClosings(QStringLiteral("拝復")).value(0), QStringLiteral("敬具"));
    EXPECT_EQ(usualClosings(QStringLiteral("謹啓")).mid(0, 2),
              (QStringList{QStringLiteral("謹白"), QStringLiteral("敬白")}));
    EXPECT_EQ(usualClosings(QStringLiteral("前略")).value(0), QStringLiteral("草々"));
    EXPECT_EQ(usualClosings(QStringLiteral("急啓")).value(0), QStringLiteral("草々"));
    EXPECT_EQ(usualClosings(QStringLiteral("一筆申し上げます")).value(0), QStringLiteral("かしこ"));
    EXPECT_TRUE(usualClosings(QStringLiteral("やっほー")).contains(QStringLiteral("ばいばい")));
    EXPECT_TRUE(usualClosings(QStringLiteral("敬具")).isEmpty());
    // 前略 and 急啓 leave out the preamble; 拝啓 does not.
    EXPECT_TRUE(omitsPreamble(QStringLiteral("前略")));
    EXPECT_TRUE(omitsPreamble(QStringLiteral("急啓")));
    EXPECT_FALSE(omitsPreamble(QStringLiteral("拝啓")));
}

TEST(PairsTest, everyWizardWordIsKnownSoThatItsPairsCanBeMarked) {
    // Every opening and closing word the wizard offers must be known, or its pair could not be
    // checked.
    for (const QString& opening : fumikura::phrases(PhraseTable::OpeningWords))
        EXPECT_TRUE(openingWord(opening).has_value()) << opening.toStdString();
    for (const QString& closing : fumikura::phrases(PhraseTable::ClosingWords))
        EXPECT_TRUE(isClosingWord(closing)) << closing.toStdString();
}

TEST(ChoicesTest, marksAWrongMonthAndAWrongPairWithoutChangingThePicks) {
    // Index 3 is the April phrase, since the list runs from January.
    const QString sakura = wizardGreetings().value(3); // 桜花もすっかり咲きそろいましたが。
    const ChoiceNotes wrong =
        checkChoices({QStringLiteral("拝啓"), sakura, QStringLiteral("草々"), QDate(2025, 11, 10)});
    ASSERT_TRUE(wrong.greeting.has_value());
    EXPECT_EQ(wrong.greeting->kind, Kind::Season);
    EXPECT_TRUE(wrong.greeting->message.contains(QStringLiteral("4月")))
        << wrong.greeting->message.toStdString();
    // November 10 gets November's usual greeting, and 草々 after 拝啓 gets 敬具.
    EXPECT_EQ(wrong.greeting->suggestion, QStringLiteral("晩秋の候"));
    ASSERT_TRUE(wrong.closing.has_value());
    EXPECT_EQ(wrong.closing->kind, Kind::OpeningClosing);
    EXPECT_EQ(wrong.closing->suggestion, QStringLiteral("敬具"));

    // The same phrase in April with 敬具 leaves both picks unmarked.
    const ChoiceNotes right =
        checkChoices({QStringLiteral("拝啓"), sakura, QStringLiteral("敬具"), QDate(2025, 4, 10)});
    EXPECT_FALSE(right.greeting.has_value());
    EXPECT_FALSE(right.closing.has_value());
}

TEST(ChoicesTest, aSeasonalGreetingAfterZenryakuIsMarkedInAnyMonth) {
    // After 前略 a seasonal greeting is marked as an opening-closing fault even in its own month,
    // while 草々 suits 前略.
    const ChoiceNotes notes = checkChoices({QStringLiteral("前略"), wizardGreetings().value(3),
                                            QStringLiteral("草々"), QDate(2025, 4, 10)});
    ASSERT_TRUE(notes.greeting.has_value());
    EXPECT_EQ(notes.greeting->kind, Kind::OpeningClosing);
    EXPECT_FALSE(notes.closing.has_value());
    // The casual greeting has no season and no preamble to leave out.
    EXPECT_FALSE(checkChoices({QStringLiteral("前略"), QStringLiteral("元気？"), QString(),
                               QDate(2025, 4, 10)})
                     .greeting.has_value());
}

} // namespace
