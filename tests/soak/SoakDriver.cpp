#include "SoakDriver.h"

#include "tests/lib/BackendMain.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace soak {

int SoakMain(int argc, char** argv, const char* name, const std::function<int(long ticks)>& run) {
    const long ticks = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (ticks / 10 <= kSettledTick) {
        std::fprintf(stderr, "usage: %s <ticks, at least 11000>\n", name);
        return 2;
    }
    return RunOnBackend(name, [&run, ticks] { return run(ticks); });
}

void CountTicksOf(TTimer& timer, std::function<void()> onTick) {
    // Fetched before SetOnTimer replaces it.
    TNotifyEvent original = timer.OnTimer();
    timer.SetOnTimer([original, onTick = std::move(onTick)](TObject* Sender) {
        onTick();
        original(Sender);
    });
    // The program's backends raise intervals below 10 ms to 10 ms, as
    // Windows does; the soaks' builds of them stop at 1 ms.
    timer.SetInterval(1);
}

} // namespace soak
