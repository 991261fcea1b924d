#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace fumikura {

// The date stamp of a letter, in the Japanese calendar: the era's name, one ASCII space, the year
// within the era, 年, the month, 月, the day, 日, one ASCII space and the weekday's name, numbers
// without leading zeros: "平成 13年11月15日 木曜日". The first year of an era is written with
// the digit 1 ("令和 1年5月1日 水曜日").
//
// Era names and the dates on which eras begin come from ICU's Japanese calendar, so a new era
// needs new ICU data but no change here. Throws Failure when `date` is invalid, lies before the
// first era the calendar knows (645), or ICU cannot supply the calendar.
QString dateStamp(QDate date);

// The time stamp of a letter on the 12-hour clock: "hh:mm AM" before noon, "hh:mm PM" from noon
// on, with two-digit hours 01 to 12 (the hours that begin at midnight and at noon are both 12)
// and two-digit minutes: "02:05 PM", "12:30 AM". Seconds are left out. Throws Failure when `time`
// is invalid.
QString timeStamp(QTime time);

} // namespace fumikura
