/*
 * Checks the argument, sets the floating-point mode and installs the backend, in that order,
 * before the run that hooks the clock's timer.
 */
#include "SoakDriver.h"

#include "platform/Backend.h"
#include "vcl/FloatingPoint.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace soak {

int SoakMain(int argc, char** argv, const char* name, const std::function<int(long ticks)>& run) {
    const long ticks = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    // A missing or non-numeric argument gives 0 and ends here too. N / 10 must lie past the
    // settled tick, since a checkpoint that the count has already passed is never matched.
    if (ticks / 10 <= kSettledTick) {
        std::fprintf(stderr, "usage: %s <ticks, at least 11000>\n", name);
        return 2;
    }
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "%s: the floating-point unit does not round to nearest\n", name);
        return 1;
    }
    std::string error;
    const std::unique_ptr<platform::Platform> backend = platform::OpenBackend(error);
    if (!backend) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 2;
    }
    platform::Install(backend.get());
    const int result = run(ticks);
    // Uninstalled before the return destroys the backend, so that no dangling pointer stays
    // installed.
    platform::Install(nullptr);
    return result;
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
