#include "clock/ClockReadings.h"

#include "vcl/SysUtils.h"

namespace {
// The extended reals nearest to 1/60 and 1/3600.
constexpr Extended OneSixtieth = Extended(1) / Extended(60);
constexpr Extended OneThreeThousandSixHundredth = Extended(1) / Extended(3600);
} // namespace

Extended ClockSample(const char* Pattern) { return StrToFloat(FormatDateTime(Pattern, Now())); }

// Every product and sum stays extended; the reading rounds to a double once,
// on return. In doubles throughout, a quarter of the hour readings would be
// one bit off.
double HourPosition() {
    const Extended h = ClockSample("h");
    const Extended partial = ClockSample("n") * OneSixtieth + h;
    return ToDouble(ClockSample("s") * OneThreeThousandSixHundredth + partial);
}

double MinutePosition() {
    const Extended n = ClockSample("n");
    return ToDouble(ClockSample("s") * OneSixtieth + n);
}

double SecondPosition() { return ToDouble(ClockSample("s")); }
