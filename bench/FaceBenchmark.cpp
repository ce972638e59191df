// The cost of one tick on the null backend: the six clock samples alone, and
// the samples with the whole face's drawing.

#include <cstdio>
#include <benchmark/benchmark.h>

#include "clock/ClockFace.h"
#include "clock/ClockReadings.h"
#include "platform/null/NullPlatform.h"
#include "vcl/FloatingPoint.h"

namespace {

class TickFixture {
public:
    TickFixture() : Surface((platform::Install(&Null), nullptr)) {
        Null.Times.push_back({2026, 12, 18, 10, 10, 30, 0});
        Surface.Width = 138;
        Surface.Height = 136;
        Canvas.SetHandle(Null.GetDC(1));
        Canvas.Brush->Color = clBlack;
        Canvas.Font->Color = clSilver;
    }
    ~TickFixture() {
        platform::DeviceContext* dc = Canvas.Handle();
        Canvas.SetHandle(nullptr);
        Null.ReleaseDC(1, dc);
        platform::Install(nullptr);
    }

    platform::null::NullPlatform Null;
    TControl Surface;
    TCanvas Canvas;
};

void SixClockSamples(benchmark::State& state) {
    TickFixture tick;
    // The benchmark loop's variable is never read.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        benchmark::DoNotOptimize(HourPosition());
        benchmark::DoNotOptimize(MinutePosition());
        benchmark::DoNotOptimize(SecondPosition());
    }
}
BENCHMARK(SixClockSamples);

void OneTick(benchmark::State& state) {
    TickFixture tick;
    // The benchmark loop's variable is never read.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        DrawClockFace(tick.Canvas, tick.Surface, 69, 68);
        tick.Null.Calls.clear();
    }
}
BENCHMARK(OneTick);

} // namespace

int main(int argc, char** argv) {
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "face_benchmark: the floating-point unit does not round to nearest\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
