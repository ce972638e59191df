#include "clock/ClockReadings.h"

#include "vcl/SysUtils.h"

namespace {
// The extended reals nearest to 1/60 and 1/3600.
constexpr long double OneSixtieth = 1.0L / 60.0L;
constexpr long double OneThreeThousandSixHundredth = 1.0L / 3600.0L;
} // namespace

long double ClockSample(const char* Pattern) { return StrToFloat(FormatDateTime(Pattern, Now())); }

// Every product and sum stays extended; the reading rounds to a double once,
// on return. In doubles throughout, a quarter of the hour readings would be
// one bit off.
double HourPosition() {
    const long double h = ClockSample("h");
    const long double partial = ClockSample("n") * OneSixtieth + h;
    return static_cast<double>(ClockSample("s") * OneThreeThousandSixHundredth + partial);
}

double MinutePosition() {
    const long double n = ClockSample("n");
    return static_cast<double>(ClockSample("s") * OneSixtieth + n);
}

double SecondPosition() { return static_cast<double>(ClockSample("s")); }
