#pragma once

// The date-time value: whole days since 30 December 1899, with the elapsed
// part of the day as the fraction.

#include <cstdint>

using TDateTime = double;

struct TDecodedTime {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    bool operator==(const TDecodedTime&) const = default;
};

struct TDecodedDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    bool operator==(const TDecodedDate&) const = default;
};

inline constexpr std::int64_t MSecsPerDay = 86'400'000;

bool IsLeapYear(int year);
// Both raise EConvertError for fields outside their ranges.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDecodedDate DecodeDate(TDateTime value);
TDecodedTime DecodeTime(TDateTime value);

// The present local date-time, read afresh from the platform on every call.
TDateTime Now();
