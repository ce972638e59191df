#include "platform/x11/x11_time.h"

#include <ctime>

namespace platform::x11 {

namespace {

// With TZ unset, tzset() stats /etc/localtime on every call, and a tick
// samples the clock six times; twice a second is soon enough to notice a new
// zone.
constexpr std::int64_t kZoneRefreshInterval = 500'000'000;

} // namespace

std::int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

LocalTime X11Clock::Now() {
    RefreshZone(MonotonicNow());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm fields{};
    localtime_r(&now.tv_sec, &fields);
    return LocalTime{fields.tm_year + 1900,
                     fields.tm_mon + 1,
                     fields.tm_mday,
                     fields.tm_hour,
                     fields.tm_min,
                     fields.tm_sec,
                     static_cast<int>(now.tv_nsec / 1'000'000)};
}

void X11Clock::RefreshZone(std::int64_t now) {
    if (zoneRead_ && now - zoneReadAt_ < kZoneRefreshInterval) {
        return;
    }
    // localtime_r() reads the zone only once per process; tzset() re-reads it.
    tzset();
    zoneRead_ = true;
    zoneReadAt_ = now;
}

} // namespace platform::x11
