#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <ctime>
#include <poll.h>
#include <span>

namespace platform::x11 {

// Nanoseconds of CLOCK_MONOTONIC: the time base of the timers.
std::int64_t MonotonicNow();
// CLOCK_REALTIME: the wall clock whose seconds the timers on the second
// follow.
timespec WallNow();

// The local wall-clock time. It follows a change of the system time at
// once, and a change of the time zone by the next reading: the C library
// reads the zone once, so the clock watches /etc/localtime, its directory
// and the mount table, and has the zone read again after any of them
// changed. Where the kernel refuses the watch, the zone is read again every
// half second instead. With TZ set the zone is TZ's for the whole run, as
// the C library has it: a new /etc/localtime does not concern the process.
// A setting of the system time is noticed too, by a timer of the kernel's
// that such a setting cancels.
class X11Clock {
public:
    static constexpr std::size_t kMaxWatches = 3;

    X11Clock();
    ~X11Clock();
    X11Clock(const X11Clock&) = delete;
    X11Clock& operator=(const X11Clock&) = delete;

    LocalTime Now();
    // What the message loop waits on besides the connection; empty
    // without a watch.
    std::span<const pollfd> Watches() const { return {watches_, watchCount_}; }
    // Takes what poll found on Watches().
    void Notice(std::span<const pollfd> ready);
    // Whether the wall clock was set since the last call.
    bool TakeWallClockSet();

private:
    enum class Zone { Fixed, Watched, Polled };

    void WatchSettings();
    void ArmSettingsWatch() const;
    void NoticeSetting();
    void StartWatching();
    void Rewatch();
    void ReadWatchEvents();
    void RefreshZone();
    const std::tm& Fields(std::time_t seconds);

    Zone zone_ = Zone::Polled;
    bool zoneStale_ = true;
    std::int64_t zoneReadAt_ = 0;
    int inotify_ = -1;
    int directoryWatch_ = -1;
    int fileWatch_ = -1;
    int mounts_ = -1;
    int settings_ = -1; // the timer that a setting of the time cancels
    bool wallClockSet_ = false;
    pollfd watches_[kMaxWatches]{};
    std::size_t watchCount_ = 0;
    // The fields of the last second converted; six readings a tick share it.
    bool fieldsValid_ = false;
    std::time_t fieldsOf_ = 0;
    std::tm fields_{};
};

} // namespace platform::x11
