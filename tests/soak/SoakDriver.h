#pragma once

// What the soaks of every backend share: the command line, the backend
// around the run, and the clock's timer counted and driven at 1 ms.

#include "vcl/ExtCtrls.h"

#include <functional>

namespace soak {

// By then every glyph, colour and font of the face has been opened once.
inline constexpr long kSettledTick = 1'000;

// Reads the tick count (at least 11,000) from the only argument, opens and
// installs the backend and returns run's result; 2 with a message on
// standard error under name when either fails.
int SoakMain(int argc, char** argv, const char* name, const std::function<int(long ticks)>& run);

// Calls onTick before the timer's own handler at every tick, and sets the
// timer to 1 ms.
void CountTicksOf(TTimer& timer, std::function<void()> onTick);

} // namespace soak
