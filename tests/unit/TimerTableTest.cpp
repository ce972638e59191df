#include "platform/TimerTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using platform::TimerClocks;
using platform::TimerTable;

constexpr std::int64_t kSecond = TimerTable::kSecond;
constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr platform::WindowHandle kWindow = 7;

// A monotonic clock and a wall clock that follows it at an offset, slower
// by some parts per million, or standing still.
struct FakeClocks {
    std::int64_t Monotonic = 5 * kSecond;
    std::int64_t WallBase = 1'767'225'600; // 2026-01-01 00:00:00 UTC, in seconds
    std::int64_t WallOffset = 370 * kMillisecond;
    std::int64_t SlowPpm = 0;
    bool WallStands = false;

    TimerClocks Now() const {
        std::int64_t since = WallStands ? 0 : Monotonic - Monotonic / 1'000'000 * SlowPpm;
        std::int64_t ns = since + WallOffset;
        std::int64_t seconds = ns / kSecond - (ns % kSecond < 0 ? 1 : 0);
        return {Monotonic, WallBase + seconds, ns - seconds * kSecond};
    }
};

struct Tick {
    int Id;
    std::int64_t Monotonic;
    std::int64_t WallSeconds;
    std::int64_t WallNanoseconds;
};

// Runs the loop as a backend does: sleeps to the earliest deadline (and
// the latency given past it), takes what is due; returns the first ticks.
std::vector<Tick> RunTicks(TimerTable& table, FakeClocks& clocks, int count,
                           std::int64_t latency = 0) {
    std::vector<Tick> ticks;
    for (int wakes = 0; static_cast<int>(ticks.size()) < count && wakes < 10 * count; ++wakes) {
        std::optional<std::int64_t> deadline = table.NextDeadline();
        if (!deadline) {
            break;
        }
        clocks.Monotonic = std::max(clocks.Monotonic, *deadline) + latency;
        if (std::optional<TimerTable::Expiry> due = table.TakeDue(clocks.Now())) {
            TimerClocks now = clocks.Now();
            ticks.push_back({due->Id, now.Monotonic, now.WallSeconds, now.WallNanoseconds});
        }
    }
    return ticks;
}

TEST(TimerTableTest, FirstTickOneIntervalAfterTheStartThenJustAfterEachSecond) {
    struct Case {
        const char* Name = "";
        std::int64_t SlowPpm = 0;
        std::int64_t Latency = 0;
        std::int64_t WallBase = 1'767'225'600;
    };
    const Case cases[] = {
        {"in step", 0, 0},
        {"woken 0.3 ms late", 0, 300'000},
        {"the wall clock slewing 500 ppm slow", 500, 0},
        {"in the year 9999", 0, 0, 253'402'300'795},
        {"before 1970", 0, 0, -86'400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeClocks clocks;
        clocks.SlowPpm = c.SlowPpm;
        clocks.WallBase = c.WallBase;
        TimerTable table;
        const std::int64_t start = clocks.Monotonic;
        ASSERT_TRUE(table.Set(kWindow, 1, kSecond, start));
        std::vector<Tick> ticks = RunTicks(table, clocks, 6, c.Latency);
        ASSERT_EQ(ticks.size(), 6U);
        EXPECT_EQ(ticks[0].Monotonic, start + kSecond + c.Latency);
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            SCOPED_TRACE(i);
            // After the boundary, never before it, and no second twice or skipped.
            EXPECT_EQ(ticks[i].WallSeconds, ticks[i - 1].WallSeconds + 1);
            EXPECT_GE(ticks[i].WallNanoseconds, 0);
            EXPECT_LE(ticks[i].WallNanoseconds, c.Latency + kMillisecond);
        }
    }
}

TEST(TimerTableTest, ALateLoopGetsOneTickAndTheNextOnTheSecond) {
    FakeClocks clocks;
    TimerTable table;
    table.Set(kWindow, 1, kSecond, clocks.Monotonic);
    RunTicks(table, clocks, 2);
    clocks.Monotonic += 3'500 * kMillisecond; // stopped for 3.5 s
    ASSERT_TRUE(table.TakeDue(clocks.Now()));
    EXPECT_FALSE(table.TakeDue(clocks.Now()));
    const TimerClocks late = clocks.Now();
    std::vector<Tick> next = RunTicks(table, clocks, 1);
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(next[0].WallSeconds, late.WallSeconds + 1);
    EXPECT_EQ(next[0].WallNanoseconds, 0);
}

// A setting of the wall clock that the backend noticed: a second that has
// begun and was not shown is shown at once, else the next tick comes at the
// new time's next second. One that it did not notice (or a wall clock that
// stands) delays no tick. The ticks go on, on the second.
TEST(TimerTableTest, SettingsOfTheWallClock) {
    enum class Next { AtOnce, AtTheSecond, OnTheInterval };
    struct Case {
        const char* Name = "";
        std::int64_t SetBy = 0; // nanoseconds, 0.4 s after a tick on the second
        bool Noticed = false;
        bool Stands = false;
        Next First = Next::OnTheInterval;
    };
    const Case cases[] = {
        {"set back 0.7 s, noticed", -700 * kMillisecond, true, false, Next::AtTheSecond},
        {"set on 0.3 s, noticed", 300 * kMillisecond, true, false, Next::AtTheSecond},
        {"set on 0.7 s, into the next second, noticed", 700 * kMillisecond, true, false,
         Next::AtOnce},
        {"set on 5 h, noticed", 5 * kHour, true, false, Next::AtOnce},
        {"set back 0.7 s, unnoticed", -700 * kMillisecond},
        {"set back ten years, unnoticed", -3652 * (24 * kHour)},
        {"standing still", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeClocks clocks;
        TimerTable table;
        table.Set(kWindow, 1, kSecond, clocks.Monotonic);
        std::vector<Tick> before = RunTicks(table, clocks, 2);
        ASSERT_EQ(before.size(), 2U);
        clocks.Monotonic += 400 * kMillisecond;
        clocks.WallOffset += c.SetBy;
        clocks.WallStands = c.Stands;
        const TimerClocks set = clocks.Now();
        if (c.Noticed) {
            table.WallClockSet(set);
        }
        std::vector<Tick> after = RunTicks(table, clocks, 3);
        ASSERT_EQ(after.size(), 3U);
        switch (c.First) {
        case Next::AtOnce:
            EXPECT_EQ(after[0].Monotonic, set.Monotonic);
            EXPECT_EQ(after[0].WallSeconds, set.WallSeconds);
            break;
        case Next::AtTheSecond:
            EXPECT_EQ(after[0].WallSeconds, set.WallSeconds + 1);
            EXPECT_EQ(after[0].WallNanoseconds, 0);
            break;
        case Next::OnTheInterval:
            EXPECT_EQ(after[0].Monotonic - before[1].Monotonic, kSecond);
            break;
        }
        for (std::size_t i = 1; i < after.size(); ++i) {
            std::int64_t gap = after[i].Monotonic - after[i - 1].Monotonic;
            EXPECT_GE(gap, c.Stands ? kSecond : 0);
            EXPECT_LE(gap, kSecond);
        }
        if (!c.Stands) {
            EXPECT_EQ(after[2].WallNanoseconds, 0);
        }
    }
}

// Other intervals keep their phase on the monotonic clock, as WM_TIMER does;
// a two-second timer ticks on every other second.
TEST(TimerTableTest, IntervalsOtherThanOneSecond) {
    FakeClocks clocks;
    TimerTable table;
    const std::int64_t start = clocks.Monotonic;
    table.Set(kWindow, 1, 250 * kMillisecond, start);
    table.Set(kWindow, 2, 2 * kSecond, start);
    std::vector<Tick> ticks = RunTicks(table, clocks, 12);
    std::vector<std::int64_t> quarter;
    std::vector<Tick> twoSeconds;
    for (const Tick& tick : ticks) {
        if (tick.Id == 1) {
            quarter.push_back(tick.Monotonic - start);
        } else {
            twoSeconds.push_back(tick);
        }
    }
    ASSERT_GE(quarter.size(), 9U);
    for (std::size_t i = 0; i < quarter.size(); ++i) {
        EXPECT_EQ(quarter[i], static_cast<std::int64_t>(i + 1) * 250 * kMillisecond);
    }
    ASSERT_EQ(twoSeconds.size(), 1U); // the first, two seconds after the start
    EXPECT_EQ(twoSeconds[0].Monotonic, start + 2 * kSecond);
    clocks.Monotonic += 5 * kSecond;
    table.Kill(kWindow, 1);
    ASSERT_TRUE(table.TakeDue(clocks.Now()));
    std::vector<Tick> aligned = RunTicks(table, clocks, 2);
    ASSERT_EQ(aligned.size(), 2U);
    EXPECT_EQ(aligned[1].WallSeconds, aligned[0].WallSeconds + 2);
    EXPECT_EQ(aligned[1].WallNanoseconds, 0);
}

// While held (nothing of the program is seen) a timer on the second has no
// deadline and no expiry; other timers run on. Let go, it comes at the
// next second.
TEST(TimerTableTest, HeldTimersOnTheSecondSleepAndOthersRunOn) {
    FakeClocks clocks;
    TimerTable table;
    table.Set(kWindow, 1, kSecond, clocks.Monotonic);
    RunTicks(table, clocks, 2);
    table.Hold(true, clocks.Now());
    EXPECT_FALSE(table.NextDeadline());
    clocks.Monotonic += 3'250 * kMillisecond;
    EXPECT_FALSE(table.TakeDue(clocks.Now()));
    table.Set(kWindow, 2, 100 * kMillisecond, clocks.Monotonic);
    std::vector<Tick> meanwhile = RunTicks(table, clocks, 3);
    ASSERT_EQ(meanwhile.size(), 3U);
    for (const Tick& tick : meanwhile) {
        EXPECT_EQ(tick.Id, 2);
    }
    table.Kill(kWindow, 2);
    const TimerClocks shown = clocks.Now();
    table.Hold(false, shown);
    std::vector<Tick> after = RunTicks(table, clocks, 1);
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].WallSeconds, shown.WallSeconds + 1);
    EXPECT_EQ(after[0].WallNanoseconds, 0);
}

TEST(TimerTableTest, RefusesBeyondItsCapacityAndReArmsInPlace) {
    TimerTable table;
    for (std::size_t id = 0; id < TimerTable::kCapacity; ++id) {
        ASSERT_TRUE(table.Set(kWindow, static_cast<int>(id), kSecond, 0));
    }
    EXPECT_FALSE(table.Set(kWindow + 1, 0, kSecond, 0));
    EXPECT_TRUE(table.Set(kWindow, 0, 3 * kSecond, 10));
    table.KillAll(kWindow);
    EXPECT_FALSE(table.NextDeadline());
}

} // namespace
