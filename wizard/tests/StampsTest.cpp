// The date stamp in the Japanese calendar and the time stamp on the 12-hour clock.

#include "Stamps.h"

#include "Failure.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace fumikura;

namespace {

struct DateCase {
    QDate date;
    // A UTF-16 literal, so the expected stamp can be written in Japanese without depending on the
    // source encoding.
    const char16_t* stamp;
};

// Found by gtest for this type, so a failing case is reported as its ISO date.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.date.toString(Qt::ISODate).toStdString();
}

class DateStampTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateStampTest, writesEraYearMonthDayAndWeekday) {
    EXPECT_EQ(dateStamp(GetParam().date), QString::fromUtf16(GetParam().stamp));
}

// Between them the cases name every weekday. The first day of an era is year 1 of the new era,
// the day before it the last year of the old one.
INSTANTIATE_TEST_SUITE_P(
    JapaneseCalendar, DateStampTest,
    ::testing::Values(DateCase{QDate(2001, 11, 15), u"平成 13年11月15日 木曜日"},
                      DateCase{QDate(1989, 1, 7), u"昭和 64年1月7日 土曜日"},
                      DateCase{QDate(1989, 1, 8), u"平成 1年1月8日 日曜日"},
                      DateCase{QDate(2019, 4, 29), u"平成 31年4月29日 月曜日"},
                      DateCase{QDate(2019, 4, 30), u"平成 31年4月30日 火曜日"},
                      DateCase{QDate(2019, 5, 1), u"令和 1年5月1日 水曜日"},
                      DateCase{QDate(1926, 12, 24), u"大正 15年12月24日 金曜日"},
                      DateCase{QDate(1926, 12, 25), u"昭和 1年12月25日 土曜日"},
                      DateCase{QDate(2024, 2, 29), u"令和 6年2月29日 木曜日"}),
    [](const ::testing::TestParamInfo<DateCase>& info) {
        // gtest test names take only letters, digits and underscores, so the date becomes, for
        // example, 2001_11_15.
        return info.param.date.toString(QStringLiteral("yyyy_MM_dd")).toStdString();
    });

// Today's date cannot be fixed in advance, so this test checks the stamp's shape rather than one
// exact string.
TEST(DateStampTodayTest, todayIsWrittenWithTodaysMonthDayAndWeekday) {
    const QDate today = QDate::currentDate();
    // Qt numbers weekdays 1 for Monday through 7 for Sunday, hence the index minus one below.
    const char16_t* const weekdays[] = {u"月曜日", u"火曜日", u"水曜日", u"木曜日",
                                        u"金曜日", u"土曜日", u"日曜日"};
    const QString stamp = dateStamp(today);
    const QString tail = QStringLiteral("年%1月%2日 %3")
                             .arg(QString::number(today.month()), QString::number(today.day()),
                                  QString::fromUtf16(weekdays[today.dayOfWeek() - 1]));
    ASSERT_TRUE(stamp.endsWith(tail)) << stamp.toStdString();
    // Era name, one space, the year within the era.
    const QStringList head = stamp.chopped(tail.size()).split(u' ');
    ASSERT_EQ(head.size(), 2) << stamp.toStdString();
    EXPECT_FALSE(head[0].isEmpty());
    bool isNumber = false;
    const int year = head[1].toInt(&isNumber);
    ASSERT_TRUE(isNumber) << stamp.toStdString();
    EXPECT_GE(year, 1);
    // The year is checked only in Reiwa, whose year 1 is 2019: 2024 gives 2024 − 2018 = 6, as in
    // the case list.
    if (head[0] == QStringLiteral("令和")) {
        EXPECT_EQ(year, today.year() - 2018);
    }
}

TEST(DateStampErrorTest, aDateWithoutAnEraFailsWithAMessage) {
    // An invalid date and a date in the year 600 must both throw Failure; reaching the next line
    // means nothing was thrown.
    for (const QDate date : {QDate(), QDate(600, 1, 1)}) {
        try {
            dateStamp(date);
            ADD_FAILURE() << "no failure for " << date.toString().toStdString();
        } catch (const Failure& failure) {
            EXPECT_FALSE(failure.message().isEmpty());
        }
    }
}

// Midnight and noon both read 12, hours are padded to two digits, and seconds are dropped, so
// 11:59:59 gives 11:59 AM.
TEST(TimeStampTest, writesTwelveHourClockWithAmPm) {
    const std::pair<QTime, const char*> cases[] = {
        {QTime(0, 0), "12:00 AM"},       {QTime(0, 30), "12:30 AM"}, {QTime(1, 5), "01:05 AM"},
        {QTime(11, 59, 59), "11:59 AM"}, {QTime(12, 0), "12:00 PM"}, {QTime(12, 30), "12:30 PM"},
        {QTime(13, 0), "01:00 PM"},      {QTime(14, 5), "02:05 PM"}, {QTime(23, 59), "11:59 PM"},
    };
    for (const auto& [time, stamp] : cases)
        EXPECT_EQ(timeStamp(time), QLatin1String(stamp)) << time.toString().toStdString();
}

TEST(TimeStampTest, anInvalidTimeFailsWithAMessage) {
    // A default QTime is invalid, and the stamp must throw rather than write anything.
    EXPECT_THROW(timeStamp(QTime()), Failure);
}

} // namespace
