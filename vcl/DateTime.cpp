#include "vcl/DateTime.h"

#include "platform/Platform.h"
#include "vcl/Exceptions.h"
#include "vcl/Extended.h"

namespace {

// Days from 1 January of year 1 to 30 December 1899.
constexpr std::int64_t DateDelta = 693594;

constexpr int DaysInMonth(int year, int month) {
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Milliseconds since the epoch, rounded: the encoded fraction lies within a
// fraction of an ulp of the exact one, so truncating it would lose a
// millisecond wherever the double falls just below.
std::int64_t ToMilliseconds(TDateTime value) { return Round(Extended(value) * MSecsPerDay); }

} // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        throw EConvertError("Invalid argument to date encode");
    }
    // Days of the year before the month's first; every clock sample asks.
    constexpr int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::int64_t days = day + DaysBefore[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    const std::int64_t y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    return static_cast<TDateTime>(days - DateDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        throw EConvertError("Invalid argument to time encode");
    }
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<TDateTime>(ms) / static_cast<TDateTime>(MSecsPerDay);
}

TDecodedTime DecodeTime(TDateTime value) {
    const std::int64_t ms = ToMilliseconds(value) % MSecsPerDay;
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

TDecodedDate DecodeDate(TDateTime value) {
    // Civil date from the day number, by 400-year cycles.
    std::int64_t days = ToMilliseconds(value) / MSecsPerDay + DateDelta - 1;
    int year = 1;
    year += static_cast<int>(days / 146097) * 400;
    days %= 146097;
    std::int64_t centuries = days / 36524;
    if (centuries == 4) {
        centuries = 3;
    }
    year += static_cast<int>(centuries) * 100;
    days -= centuries * 36524;
    year += static_cast<int>(days / 1461) * 4;
    days %= 1461;
    std::int64_t years = days / 365;
    if (years == 4) {
        years = 3;
    }
    year += static_cast<int>(years);
    days -= years * 365;
    int month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    return {year, month, static_cast<int>(days) + 1};
}

TDateTime Now() {
    const platform::LocalTime t = platform::Current().GetLocalTime();
    return EncodeDate(t.Year, t.Month, t.Day) +
           EncodeTime(t.Hour, t.Minute, t.Second, t.Milliseconds);
}
