// Runs the real clock window on the X server named by DISPLAY with a 1 ms
// timer, through the component layer and its message loop, for the number
// of ticks in the first argument. Memory and the X resources that the
// program holds must stay flat from tick 1,000 on. The figures are taken at
// ticks 1,000, N / 10, N / 2 and N.
//
// Built with CLOCK_SOAK_LEAK_HEAP, every tick allocates 64 bytes that it
// never frees; with CLOCK_SOAK_LEAK_WINDOW, it makes an X window that it
// never destroys: the builds that the soak must fail.

#include "PaintWitness.h"
#include "SoakDriver.h"
#include "SoakSample.h"
#include "XResourceProbe.h"

#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"
#include "window/Unit1.h"

#include <cstdio>
#include <string>
#include <sys/resource.h>

#if defined(CLOCK_SOAK_LEAK_WINDOW)
#include "platform/Platform.h"
#endif

namespace {

using Soak = soak::Soak<soak::SoakSample>;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On X11 a window handle is the X window's id, and any id of a client names
// that client to the X-Resource extension.
unsigned long ClientOf(TForm& form) { return form.Handle(); }

#if defined(CLOCK_SOAK_LEAK_HEAP)
// Where each tick's allocation goes, overwritten by the next: the compiler
// must keep the allocation, and nothing frees it.
char* volatile gLeaked = nullptr; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
#endif

// The previous tick's requests have been flushed before the loop slept.
void CountTick(Soak& soak, soak::XResourceProbe& probe, const soak::TPaintWitness& witness) {
    soak.CountTick(witness.Painted(),
                   [&probe](long tick) { return soak::TakeSample(tick, probe, ClientOf(*Form1)); });
#if defined(CLOCK_SOAK_LEAK_HEAP)
    gLeaked = new char[64]; // NOLINT(cppcoreguidelines-owning-memory)
#elif defined(CLOCK_SOAK_LEAK_WINDOW)
    platform::Current().CreateApplicationWindow("leak");
#endif
}

int Verdict(const Soak& soak, double cpuSeconds) {
    if (soak.NeverPainted()) {
        std::printf("FAIL  the window was not painted within %ld ticks\n", soak.Ticks);
        return 1;
    }
    soak::PrintTable(soak.Taken);
    const long drawn = soak.BeforePaint + soak.Count;
    std::printf("%ld ticks, %ld of them before the first paint, %.1f us of CPU a tick\n",
                soak.Count, soak.BeforePaint, cpuSeconds * 1e6 / static_cast<double>(drawn));
    int faults = 0;
    for (const soak::SoakSample& sample : soak.Taken) {
        if (!sample.ResourcesRead || sample.ResidentKb < 0) {
            std::printf("FAIL  the figures of tick %ld could not be read\n", sample.Tick);
            ++faults;
        }
    }
    if (soak.Taken.front().Resources.ByKind[0] == 0) {
        std::printf("FAIL  the program's client holds no window: the wrong client was read\n");
        ++faults;
    }
    faults += soak::CountGrowth(soak.Taken);
    std::printf("%s\n", faults == 0 ? "PASS  memory and X resources stayed flat" : "FAIL");
    return faults == 0 ? 0 : 1;
}

int RunSoak(long ticks) {
    soak::XResourceProbe probe;
    if (std::string error = probe.Open(); !error.empty()) {
        std::fprintf(stderr, "clock_soak: %s\n", error.c_str());
        return 2;
    }
    Soak soak(ticks);
    const TVclRuntime runtime;
    Application->CreateForm(Form1);
    // The first query also sets up the probe connection's reply buffers,
    // which would otherwise count as growth of the heap.
    if (!soak::TakeSample(0, probe, ClientOf(*Form1)).ResourcesRead) {
        std::fprintf(stderr, "clock_soak: the X-Resource extension does not know the window\n");
        return 2;
    }
    const soak::TPaintWitness witness(*Form1);
    soak::CountTicksOf(*Form1->Timer1,
                       [&soak, &probe, &witness] { CountTick(soak, probe, witness); });
    Form1->Show();
    const double cpuAtStart = CpuSeconds();
    while (!Application->Terminated()) {
        Application->HandleMessage();
    }
    return Verdict(soak, CpuSeconds() - cpuAtStart);
}

} // namespace

int main(int argc, char** argv) { return soak::SoakMain(argc, argv, "clock_soak", RunSoak); }
