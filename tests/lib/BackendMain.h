#pragma once

// What a test program of the clock window sets up around its run, as the
// program's main does: the floating-point mode and the backend.

#include "platform/Backend.h"
#include "vcl/FloatingPoint.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// Returns run's result; 1, with a line on standard error under name, when
// the floating-point mode or the backend cannot be had.
inline int RunOnBackend(const char* name, const std::function<int()>& run) {
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "%s: the floating-point unit does not round to nearest\n", name);
        return 1;
    }
    std::string error;
    const std::unique_ptr<platform::Platform> backend = platform::OpenBackend(error);
    if (!backend) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    platform::Install(backend.get());
    const int code = run();
    platform::Install(nullptr);
    return code;
}
