#pragma once

// What the soaks of every backend share: the command line, the backend
// around the run, the clock's timer counted and driven at 1 ms, and the
// figures taken at the checkpoints.

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <array>
#include <cstddef>
#include <functional>

namespace soak {

// By then every glyph, colour and font of the face has been opened once.
inline constexpr long kSettledTick = 1'000;

// Reads the tick count (at least 11,000) from the only argument, opens and
// installs the backend and returns run's result; with a message on standard
// error under name, 2 when the argument is wrong and 1 when the backend
// cannot be had (tests/lib/BackendMain.h).
int SoakMain(int argc, char** argv, const char* name, const std::function<int(long ticks)>& run);

// Calls onTick before the timer's own handler at every tick, and sets the
// timer to 1 ms.
void CountTicksOf(TTimer& timer, std::function<void()> onTick);

// The ticks of a run and the figures taken at ticks 1,000, N / 10, N / 2
// and N, counted from the window's first paint (PaintWitness.h).
template <class TFigures> struct Soak {
    explicit Soak(long ticks)
        : Ticks(ticks), Checkpoints{kSettledTick, ticks / 10, ticks / 2, ticks} {}

    long Ticks = 0;
    std::array<long, 4> Checkpoints{};
    std::array<TFigures, 4> Taken{};
    std::size_t TakenCount = 0;
    long Count = 0;
    // The ticks that drew before the first paint; as many as the run's own
    // end it, and fail it.
    long BeforePaint = 0;

    bool NeverPainted() const { return BeforePaint == Ticks; }

    // Counts a tick once the window has painted and, at a checkpoint, takes
    // the figures with take(tick): as the tick arrives, before it draws. The
    // last tick ends the run.
    template <class TTake> void CountTick(bool painted, const TTake& take) {
        if (!painted) {
            if (++BeforePaint == Ticks) {
                Application->Terminate();
            }
            return;
        }
        ++Count;
        if (TakenCount < Checkpoints.size() && Count == Checkpoints[TakenCount]) {
            Taken[TakenCount++] = take(Count);
        }
        if (Count == Ticks) {
            Application->Terminate();
        }
    }
};

} // namespace soak
