// The run time around the entry: the floating-point mode, the backend, the
// screen and application objects; then WinMain.

#include <cstdio>
#include <memory>
#include <string>

#include "app/WinMain.h"
#include "platform/Backend.h"
#include "vcl/FloatingPoint.h"
#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"

int main() {
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "clock: the floating-point unit does not round to nearest\n");
        return 1;
    }
    std::string error;
    const std::unique_ptr<platform::Platform> backend = platform::OpenBackend(error);
    if (!backend) {
        std::fprintf(stderr, "clock: %s\n", error.c_str());
        return 1;
    }
    platform::Install(backend.get());
    int code = 1;
    {
        const TVclRuntime runtime;
        code = WinMain();
    }
    platform::Install(nullptr);
    return code;
}
