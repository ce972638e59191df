// Runs the real clock window of the Windows build under Wine with a 1 ms
// timer, through the component layer and its message loop, for the number
// of ticks in the first argument. The GDI and USER objects and the memory
// that the process holds must stay flat from tick 1,000 on. The figures are
// taken at ticks 1,000, N / 10, N / 2 and N.
//
// Built with CLOCK_SOAK_LEAK_PEN, every tick makes a pen that it never
// deletes: the build that the soak must fail. CLOCK_SOAK_LEAK_MENU and
// _WINDOW leak a USER object of each kind instead, _TIMER a timer every
// hundredth tick.

#include "PaintWitness.h"
#include "SoakDriver.h"
#include "Win32ResourceProbe.h"

#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"
#include "window/Unit1.h"

#include <cstdio>
#include <span>

#ifdef CLOCK_SOAK_LEAKS
#include <windows.h>
#endif

namespace {

// Resident and private memory move by whole pages for reasons outside the
// program: Wine and the kernel may fault in a page of a library or a stack
// that the first ticks had not touched. A leak of one pen a tick (Wine
// keeps some hundred bytes for each) exceeds this within 2,000 ticks.
constexpr long kMemorySlackKb = 256;
// The heaps are exact but for a container that grows its capacity once
// more after the first thousand ticks.
constexpr long long kHeapSlackBytes = 4096;

using Soak = soak::Soak<soak::Win32Figures>;

void CountTick(Soak& soak, const soak::TPaintWitness& witness) {
    soak.CountTick(witness.Painted(), soak::TakeFigures);
#if defined(CLOCK_SOAK_LEAK_PEN)
    ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
#elif defined(CLOCK_SOAK_LEAK_MENU)
    ::CreateMenu();
#elif defined(CLOCK_SOAK_LEAK_WINDOW)
    ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
#elif defined(CLOCK_SOAK_LEAK_TIMER)
    // Every hundredth tick only: thousands of timers would starve the ticks,
    // which come only when the queue holds nothing else.
    if (soak.Count != 0 && soak.Count % 100 == 0) {
        ::SetTimer(nullptr, 0, 1000, nullptr);
    }
#endif
}

void PrintTable(std::span<const soak::Win32Figures> samples) {
    std::printf("%9s %9s %9s %9s %11s %8s %10s %10s %12s\n", "tick", "GDI objs", "GDI index",
                "windows", "menus+icons", "timers", "Rss kB", "private kB", "heap bytes");
    for (const soak::Win32Figures& s : samples) {
        std::printf("%9ld %9ld %9ld %9ld %11ld %8ld %10ld %10ld %12lld\n", s.Tick, s.GdiObjects,
                    s.GdiFreshIndex, s.Windows, s.MenusAndIcons, s.Timers, s.ResidentKb,
                    s.PrivateKb, s.HeapBytes);
    }
}

int Unread(const soak::Win32Figures& s) {
    const bool read = s.GdiObjects > 0 && s.GdiFreshIndex >= 0 && s.Windows >= 0 &&
                      s.MenusAndIcons >= 0 && s.Timers >= 0 && s.ResidentKb > 0 &&
                      s.PrivateKb > 0 && s.HeapBytes >= 0;
    if (!read) {
        std::printf("FAIL  the figures of tick %ld could not all be read\n", s.Tick);
    }
    return read ? 0 : 1;
}

int Grew(const char* name, const soak::Win32Figures& first, const soak::Win32Figures& later,
         long long before, long long after, long long slack) {
    if (after <= before + slack) {
        return 0;
    }
    std::printf("FAIL  %s: %lld at tick %ld, %lld at tick %ld (slack %lld)\n", name, before,
                first.Tick, after, later.Tick, slack);
    return 1;
}

// Object counts must not move at all; a fresh handle's index may only fall.
int CountGrowth(std::span<const soak::Win32Figures> samples) {
    const soak::Win32Figures& first = samples.front();
    int growth = 0;
    for (const soak::Win32Figures& later : samples.subspan(1)) {
        growth += Grew("GDI objects", first, later, first.GdiObjects, later.GdiObjects, 0) +
                  Grew("a fresh GDI handle's index", first, later, first.GdiFreshIndex,
                       later.GdiFreshIndex, 0) +
                  Grew("windows", first, later, first.Windows, later.Windows, 0) +
                  Grew("menus, cursors and icons", first, later, first.MenusAndIcons,
                       later.MenusAndIcons, 0) +
                  Grew("timers", first, later, first.Timers, later.Timers, 0);
    }
    const soak::Win32Figures& last = samples.back();
    return growth + Grew("Rss kB", first, last, first.ResidentKb, last.ResidentKb, kMemorySlackKb) +
           Grew("private kB", first, last, first.PrivateKb, last.PrivateKb, kMemorySlackKb) +
           Grew("heap bytes", first, last, first.HeapBytes, last.HeapBytes, kHeapSlackBytes);
}

int Verdict(const Soak& soak) {
    if (soak.NeverPainted()) {
        std::printf("FAIL  the window was not painted within %ld ticks\n", soak.Ticks);
        return 1;
    }
    PrintTable(std::span(soak.Taken).first(soak.TakenCount));
    std::printf("%ld ticks, %ld of them before the first paint\n", soak.Count, soak.BeforePaint);
    if (soak.TakenCount != soak.Taken.size()) {
        std::printf("FAIL  the run ended before its last checkpoint\n");
        return 1;
    }
    int faults = 0;
    for (const soak::Win32Figures& sample : soak.Taken) {
        faults += Unread(sample);
    }
    const soak::Win32Figures& first = soak.Taken.front();
    if (first.Windows < 2 || first.MenusAndIcons < 1 || first.Timers < 1) {
        std::printf("FAIL  the program's windows, icon and timer were not all seen: the wrong "
                    "ones were read\n");
        ++faults;
    }
    for (const soak::Win32Figures& sample : soak.Taken) {
        if (sample.Timers > soak::kMostTimers) {
            std::printf("FAIL  more than %ld timers at tick %ld\n", soak::kMostTimers, sample.Tick);
            ++faults;
        }
    }
    faults += CountGrowth(soak.Taken);
    std::printf("%s\n", faults == 0 ? "PASS  GDI, USER and memory stayed flat" : "FAIL");
    return faults == 0 ? 0 : 1;
}

int RunSoak(long ticks) {
    if (!soak::GdiCountSeesNewObjects()) {
        std::fprintf(stderr, "wine_soak: the GDI handle table cannot be read by index\n");
        return 2;
    }
    if (!soak::StartTimerWatch()) {
        std::fprintf(stderr, "wine_soak: no message hook\n");
        return 2;
    }
    Soak soak(ticks);
    const TVclRuntime runtime;
    Application->CreateForm(Form1);
    // The first figures set up what reading them needs once.
    soak::TakeFigures(0);
    const soak::TPaintWitness witness(*Form1);
    soak::CountTicksOf(*Form1->Timer1, [&soak, &witness] { CountTick(soak, witness); });
    Form1->Show();
    while (!Application->Terminated()) {
        Application->HandleMessage();
    }
    soak::StopTimerWatch();
    return Verdict(soak);
}

} // namespace

int main(int argc, char** argv) { return soak::SoakMain(argc, argv, "wine_soak", RunSoak); }
