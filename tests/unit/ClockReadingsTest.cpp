#include <cfenv>
#include <cmath>
#include <clocale>
#include <locale>
#include <vector>

#include "NullFixture.h"
#include "clock/ClockReadings.h"
#include "vcl/FloatingPoint.h"

namespace {

class ClockReadingsTest : public NullTest {
protected:
    // Made while the unit rounds to nearest, so that a test may sweep in
    // another mode.
    ClockReadingsTest() {
        for (int k = 0; k < 24 * 3600; ++k) {
            NearestHours.push_back(Nearest(k, 3600));
        }
    }

    void ScriptFields(int h, int n, int s) { Null.Times.push_back({2026, 12, 18, h, n, s, 0}); }

    // The hour readings of all 86,400 triples that miss the nearest double;
    // each triple and its expected reading also go to the observer.
    template <typename Observer = void (*)(int, int, int, double)>
    int HourSweepMisses(Observer observe = [](int, int, int, double) {}) {
        int misses = 0;
        for (int h = 0; h < 24; ++h) {
            for (int n = 0; n < 60; ++n) {
                for (int s = 0; s < 60; ++s) {
                    ScriptFields(h, n, s);
                    const double expected = NearestHours[h * 3600 + n * 60 + s];
                    misses += HourPosition() != expected ? 1 : 0;
                    observe(h, n, s, expected);
                }
            }
        }
        return misses;
    }

    // The double nearest to k / d: IEEE division of two exact integers
    // rounds once, to nearest.
    static double Nearest(int k, int d) { return static_cast<double>(k) / static_cast<double>(d); }

    std::vector<double> NearestHours;
};

TEST_F(ClockReadingsTest, ExactnessExamples) {
    struct Row {
        const char* Times[3];
        double Hour;
    };
    for (const Row& row : {Row{{"00:00:00", "00:00:00", "00:00:00"}, 0.0},
                           Row{{"12:00:00", "12:00:00", "12:00:00"}, 12.0},
                           Row{{"13:00:00", "13:00:00", "13:00:00"}, 13.0},
                           Row{{"23:59:59", "23:59:59", "23:59:59"}, 23.99972222222222},
                           Row{{"01:01:09", "01:01:09", "01:01:09"}, 1.0191666666666668}}) {
        Script({row.Times[0], row.Times[1], row.Times[2]});
        EXPECT_EQ(HourPosition(), row.Hour) << row.Times[0];
    }
    Script({"00:01:13", "00:01:13"});
    EXPECT_EQ(MinutePosition(), 1.2166666666666666);
    Script({"10:15:29.999", "10:15:29.999"});
    EXPECT_EQ(MinutePosition(), Nearest(15 * 60 + 29, 60));
    Script({"10:15:29.999"});
    EXPECT_EQ(SecondPosition(), 29.0);
    Script({"00:00:00", "00:00:00", "00:00:00"});
    EXPECT_EQ(MinutePosition(), 0.0);
    EXPECT_EQ(SecondPosition(), 0.0);
}

// Every triple and pair against the nearest double. Formed in doubles
// throughout, about a quarter of the hour readings would miss by a bit; the
// sweep counts those too, to show it would notice.
TEST_F(ClockReadingsTest, SweepMatchesTheNearestDouble) {
    int naiveHourMisses = 0;
    EXPECT_EQ(HourSweepMisses([&](int h, int n, int s, double expected) {
                  naiveHourMisses += (h + n * (1.0 / 60)) + s * (1.0 / 3600) != expected ? 1 : 0;
              }),
              0);
    EXPECT_GT(naiveHourMisses, 86400 / 5);

    int minuteMisses = 0;
    int naiveMinuteMisses = 0;
    for (int n = 0; n < 60; ++n) {
        for (int s = 0; s < 60; ++s) {
            ScriptFields(0, n, s);
            const double expected = Nearest(n * 60 + s, 60);
            minuteMisses += MinutePosition() != expected ? 1 : 0;
            naiveMinuteMisses += n + s * (1.0 / 60) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(minuteMisses, 0);
    EXPECT_GT(naiveMinuteMisses, 10);
}

#ifdef CLOCK_X87_EXTENDED
// Windows starts a thread with 53-bit precision, under which the extended
// intermediates are no better than doubles; the start-up's set-up restores
// the exact readings.
TEST_F(ClockReadingsTest, ExactFromWindowsStartState) {
    const unsigned short saved = GetX87ControlWord();
    SetX87ControlWord(WindowsStartControlWord);
    const int missesAt53Bits = HourSweepMisses();
    EXPECT_TRUE(SetExtendedPrecision());
    const int missesAfterSetUp = HourSweepMisses();
    SetX87ControlWord(saved);
    EXPECT_GT(missesAt53Bits, 86400 / 5);
    EXPECT_EQ(missesAfterSetUp, 0);
}
#else
// The rounding modes of the doubles besides the nearest that this machine
// has (fenv.h defines a mode's macro where the hardware has it), and what
// each makes of +-1/10, whose nearest double lies above 0.1: the nearest
// and these give four pairs.
struct RoundingMode {
    int Mode;
    const char* Name;
    bool Up;         // 1/10 rounded up
    bool NegativeUp; // -1/10 rounded up, towards zero
};

// Soft floating point (armel) computes the doubles in libgcc's routines,
// which round to nearest whatever fesetround sets (a VFP that the kernel or
// qemu offers takes the mode, but computes none of them): it has no other.
const std::vector<RoundingMode>& ModesOfTheMachine() {
    static const std::vector<RoundingMode> modes = {
#ifndef __SOFTFP__
#ifdef FE_TOWARDZERO
        {FE_TOWARDZERO, "FE_TOWARDZERO", false, true},
#endif
#ifdef FE_UPWARD
        {FE_UPWARD, "FE_UPWARD", true, true},
#endif
#ifdef FE_DOWNWARD
        {FE_DOWNWARD, "FE_DOWNWARD", false, false},
#endif
#endif
    };
    return modes;
}

// Whether the division now rounds as the mode says: an emulator may take a
// mode and go on rounding to nearest.
bool RoundsAs(const RoundingMode& mode) {
    const volatile double one = 1.0;
    const volatile double ten = 10.0;
    const double above = 0.1;
    const double below = std::nextafter(above, 0.0);
    return one / ten == (mode.Up ? above : below) &&
           -one / ten == (mode.NegativeUp ? -below : -above);
}

// The extended type computes in integers: the doubles' rounding mode leaves
// the readings exact. Each mode must be taken and take effect, or the sweep
// in it would prove nothing.
TEST_F(ClockReadingsTest, ExactWhateverTheDoublesRounding) {
    if (ModesOfTheMachine().empty()) {
        GTEST_SKIP() << "the doubles round to nearest only";
    }
    for (const RoundingMode& mode : ModesOfTheMachine()) {
        if (std::fesetround(mode.Mode) != 0) {
            ADD_FAILURE() << "fesetround refuses " << mode.Name << ", which this machine has";
            continue;
        }
        const bool takes = RoundsAs(mode);
        const int misses = HourSweepMisses();
        std::fesetround(FE_TONEAREST);
        EXPECT_TRUE(takes) << "fesetround takes " << mode.Name
                           << ", but 1/10 and -1/10 round otherwise";
        EXPECT_EQ(misses, 0) << mode.Name;
    }
}
#endif

TEST_F(ClockReadingsTest, SamplesAreTakenLargerUnitFirst) {
    // Each sample sees a different field value, so the reading shows which
    // sample fed which term.
    Script({"07:00:00", "00:05:00", "00:00:09"});
    EXPECT_EQ(HourPosition(), Nearest(7 * 3600 + 5 * 60 + 9, 3600));
    Script({"00:05:00", "00:00:09"});
    EXPECT_EQ(MinutePosition(), Nearest(5 * 60 + 9, 60));
    EXPECT_EQ(Null.LocalTimeReads, 5);
}

// A boundary between two samples mixes the readings, always behind the time
// of the last sample, never ahead.
TEST_F(ClockReadingsTest, BoundariesBetweenSamples) {
    struct Row {
        std::vector<std::string> Times;
        double (*Reading)();
        double Expected;
    };
    const std::vector<Row> rows{
        {{"13:59:59.999", "14:00:00", "14:00:00"}, HourPosition, 13.0},
        {{"23:59:59.999", "00:00:00", "00:00:01"}, HourPosition, Nearest(23 * 3600 + 1, 3600)},
        {{"10:41:59.999", "10:41:59.999", "10:42:00"},
         HourPosition,
         Nearest(10 * 3600 + 41 * 60, 3600)},
        {{"09:59:59.999", "10:00:00"}, MinutePosition, 59.0},
        {{"10:14:59.500", "10:15:00"}, MinutePosition, 14.0},
    };
    for (const Row& row : rows) {
        Script(row.Times);
        EXPECT_EQ(row.Reading(), row.Expected) << row.Times.front();
        Null.Times.clear();
    }
}

// The readings know no locale: a decimal comma, in C and in C++, changes
// nothing.
TEST_F(ClockReadingsTest, DecimalCommaLocaleChangesNothing) {
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    ASSERT_NE(found, nullptr) << "no decimal-comma locale installed (see scripts/test.sh)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaPunct));

    Script({"23:59:59", "23:59:59", "23:59:59"});
    const double hour = HourPosition();
    Script({"00:01:13", "00:01:13"});
    const double minute = MinutePosition();

    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(hour, 23.99972222222222);
    EXPECT_EQ(minute, 1.2166666666666666);
}

} // namespace
