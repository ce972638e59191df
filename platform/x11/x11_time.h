#pragma once

#include "platform/Platform.h"

#include <cstdint>

namespace platform::x11 {

// Nanoseconds of CLOCK_MONOTONIC: the time base of the timers.
std::int64_t MonotonicNow();

// The local wall-clock time. It follows changes of the system time at once
// and changes of the time zone within half a second.
class X11Clock {
public:
    LocalTime Now();

private:
    void RefreshZone(std::int64_t now);

    bool zoneRead_ = false;
    std::int64_t zoneReadAt_ = 0;
};

} // namespace platform::x11
