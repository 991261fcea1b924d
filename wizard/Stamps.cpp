#include "Stamps.h"

#include "Failure.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace fumikura {
namespace {

QString fromIcu(const icu::UnicodeString& text) {
    return QString::fromUtf16(text.getBuffer(), text.length());
}

[[noreturn]] void calendarUnavailable(UErrorCode status) {
    throw Failure(QStringLiteral("日付を和暦で書けませんでした（ICU のエラー %1）。")
                      .arg(QString::fromLatin1(u_errorName(status))));
}

// One field of the date written with an ICU pattern, in Japanese, on the given calendar.
QString formatField(const char16_t* pattern, const icu::Locale& locale, icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern), locale, status);
    if (U_FAILURE(status))
        calendarUnavailable(status);
    icu::UnicodeString text;
    format.format(calendar, text, nullptr, status);
    if (U_FAILURE(status))
        calendarUnavailable(status);
    return fromIcu(text);
}

} // namespace

QString dateStamp(QDate date) {
    if (!date.isValid())
        throw Failure(QStringLiteral("日付が正しくないため、和暦で書けませんでした。"));

    // The date is the local one already: the calendar works in UTC on noon of that day, so that no
    // time zone can move it to a neighbouring day.
    constexpr qint64 kJulianDayOfUnixEpoch = 2440588;
    constexpr double kMillisecondsPerDay = 86400000.0;
    const double noon =
        (double(date.toJulianDay() - kJulianDayOfUnixEpoch) + 0.5) * kMillisecondsPerDay;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("ja_JP@calendar=japanese");
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
    if (U_FAILURE(status) || !calendar)
        calendarUnavailable(status);
    // Month and day follow the same proleptic Gregorian reckoning as QDate, for any date.
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get()))
        gregorian->setGregorianChange(U_DATE_MIN, status);
    calendar->setTime(noon, status);
    const int year = calendar->get(UCAL_YEAR, status);
    const int month = calendar->get(UCAL_MONTH, status) + 1;
    const int day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        calendarUnavailable(status);
    // Before the first era the calendar knows, ICU would count the years of that era backwards.
    if (year < 1)
        throw Failure(
            QStringLiteral("%1年%2月%3日は元号のない日付のため、和暦で書けませんでした。")
                .arg(QString::number(date.year()), QString::number(month), QString::number(day)));

    // The era and weekday names come from ICU's patterns "GGGG" and "EEEE". The year is written
    // as the calendar's plain number, so the first year of an era reads 1, not 元 (gannen): the
    // stamp's layout is a number without leading zeros, and ICU would substitute 元 in any
    // Japanese pattern that holds 年.
    const QString era = formatField(u"GGGG", locale, *calendar);
    const QString weekday = formatField(u"EEEE", locale, *calendar);
    return QStringLiteral("%1 %2年%3月%4日 %5")
        .arg(era, QString::number(year), QString::number(month), QString::number(day), weekday);
}

QString timeStamp(QTime time) {
    if (!time.isValid())
        throw Failure(QStringLiteral("時刻が正しくないため、書けませんでした。"));
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

} // namespace fumikura
