// Prints the hand sweep (tests/sweep/HandSweep.h), which the unit tests
// compare with HandSweep.txt. After a deliberate change of the face, on
// x86-64:
//
//   build/default/tests/hand_sweep > tests/sweep/HandSweep.txt
//
// With --full it prints every second's end points instead, for comparing
// two builds line by line.

#include <cstdio>
#include <string_view>

#include "platform/null/NullPlatform.h"
#include "tests/sweep/HandSweep.h"
#include "vcl/FloatingPoint.h"

int main(int argc, char** argv) {
    const bool full = argc == 2 && std::string_view(argv[1]) == "--full";
    if (argc > 2 || (argc == 2 && !full)) {
        std::fprintf(stderr, "usage: hand_sweep [--full]\n");
        return 2;
    }
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "hand_sweep: the floating-point unit does not round to nearest\n");
        return 1;
    }
    platform::null::NullPlatform null;
    platform::Install(&null);
    for (const std::string& line : HandSweep(null, full)) {
        std::printf("%s\n", line.c_str());
    }
    platform::Install(nullptr);
    return 0;
}
