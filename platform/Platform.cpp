#include "platform/Platform.h"

#include <cstdlib>

namespace platform {

namespace {
Platform* gBackend = nullptr;
}

Platform& Current() {
    // Start-up installs a backend before anything else runs; reaching this
    // without one is a programming error, not a run-time condition.
    if (gBackend == nullptr) {
        std::abort();
    }
    return *gBackend;
}

void Install(Platform* backend) { gBackend = backend; }

} // namespace platform
