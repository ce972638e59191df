// Runs a given number of ticks on the null backend, or of the six clock
// samples alone, and nothing else: bench/count_instructions.sh counts the
// instructions of two runs and takes the difference.
//
// Usage: tick_count tick|samples <rounds>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "clock/ClockFace.h"
#include "clock/ClockReadings.h"
#include "platform/null/NullPlatform.h"
#include "vcl/FloatingPoint.h"

namespace {

void RunTicks(platform::null::NullPlatform& Null, long Rounds) {
    TControl Surface(nullptr);
    Surface.Width = 138;
    Surface.Height = 136;
    TCanvas Canvas;
    Canvas.SetHandle(Null.GetDC(1));
    Canvas.Brush->Color = clBlack;
    Canvas.Font->Color = clSilver;
    for (long i = 0; i < Rounds; ++i) {
        DrawClockFace(Canvas, Surface, 69, 68);
        Null.Calls.clear();
    }
    platform::DeviceContext* dc = Canvas.Handle();
    Canvas.SetHandle(nullptr);
    Null.ReleaseDC(1, dc);
}

double RunSamples(long Rounds) {
    double sum = 0;
    for (long i = 0; i < Rounds; ++i) {
        sum += HourPosition() + MinutePosition() + SecondPosition();
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[1] : "";
    if (mode != "tick" && mode != "samples") {
        std::fprintf(stderr, "usage: tick_count tick|samples <rounds>\n");
        return 2;
    }
    const long rounds = std::strtol(argv[2], nullptr, 10);
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "tick_count: the floating-point unit does not round to nearest\n");
        return 1;
    }
    platform::null::NullPlatform Null;
    platform::Install(&Null);
    Null.Times.push_back({2026, 12, 18, 10, 10, 30, 0});
    if (mode == "tick") {
        RunTicks(Null, rounds);
    } else {
        // Printed, so that the readings cannot be left out.
        std::printf("%.17g\n", RunSamples(rounds));
    }
    platform::Install(nullptr);
    return 0;
}
