#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "vcl/DateTime.h"
#include "vcl/SysUtils.h"

namespace {

TDecodedTime Fields(std::int64_t ms) {
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

TDateTime At(TDateTime day, std::int64_t ms) {
    const TDecodedTime t = Fields(ms);
    return day + EncodeTime(t.Hour, t.Minute, t.Second, t.Millisecond);
}

TEST(DateTime, EpochAndLastDay) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    EXPECT_EQ(DecodeDate(2958465.0), (TDecodedDate{9999, 12, 31}));
    EXPECT_EQ(DecodeDate(EncodeDate(2000, 2, 29)), (TDecodedDate{2000, 2, 29}));
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// Every day of the range, consecutive, with times that sit on the edges of
// seconds, minutes and the day, plus one that wanders through the day. A
// decode that truncated the day fraction would lose a millisecond on about
// half of them. The range goes in blocks of four centuries, which ctest can
// run side by side (under an emulator the whole takes minutes).
constexpr std::int64_t DaysIn400Years = 146097;
constexpr std::int64_t LastDay = 2958465;

class EveryDayTest : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(EveryDayTest, DecodesToItsFields) {
    const std::int64_t edges[] = {0,         1,          999,        1000,       59'999,
                                  3'599'999, 43'199'999, 43'200'000, 86'399'000, 86'399'999};
    const std::int64_t first = GetParam() * DaysIn400Years;
    const std::int64_t last = std::min(first + DaysIn400Years - 1, LastDay);
    TDecodedDate previous = DecodeDate(static_cast<TDateTime>(first == 0 ? 0 : first - 1));
    if (first == 0) {
        ASSERT_EQ(previous, (TDecodedDate{1899, 12, 30}));
    }
    int failures = 0;
    for (std::int64_t day = first; day <= last; ++day) {
        const auto d = static_cast<TDateTime>(day);
        const TDecodedDate date = DecodeDate(d);
        if (day > 0) {
            const bool next =
                (date.Day == previous.Day + 1 && date.Month == previous.Month) ||
                (date.Day == 1 && (date.Month == previous.Month + 1 ||
                                   (date.Month == 1 && date.Year == previous.Year + 1)));
            failures += next && EncodeDate(date.Year, date.Month, date.Day) == d ? 0 : 1;
        }
        previous = date;
        for (const std::int64_t ms : edges) {
            failures += DecodeTime(At(d, ms)) == Fields(ms) ? 0 : 1;
        }
        const std::int64_t wander = (day * 7'919'993) % MSecsPerDay;
        failures += DecodeTime(At(d, wander)) == Fields(wander) ? 0 : 1;
        if (failures > 10) {
            FAIL() << "decoding fails from day " << day;
        }
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(FourCenturies, EveryDayTest,
                         ::testing::Range<std::int64_t>(0, LastDay / DaysIn400Years + 1));

// The last day has the coarsest fraction: all of its milliseconds, an hour
// at a time.
class LastDayTest : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(LastDayTest, EveryMillisecondOfTheHour) {
    const TDateTime last = EncodeDate(9999, 12, 31);
    std::int64_t failures = 0;
    for (std::int64_t ms = GetParam() * 3'600'000; ms < (GetParam() + 1) * 3'600'000; ++ms) {
        failures += DecodeTime(At(last, ms)) == Fields(ms) ? 0 : 1;
    }
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Hours, LastDayTest, ::testing::Range<std::int64_t>(0, 24));

} // namespace
