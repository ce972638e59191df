#include "platform/x11/x11_time.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace platform::x11 {

namespace {

constexpr const char* kZoneDirectory = "/etc";
constexpr const char* kZoneFile = "/etc/localtime";
constexpr const char* kZoneName = "localtime";

// timedatectl and package managers replace the link by a rename; an editor
// or cp writes the file in place.
constexpr std::uint32_t kDirectoryEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Without a watch, tzset() stats /etc/localtime on every call, and a tick
// samples the clock six times; twice a second is soon enough to notice a new
// zone.
constexpr std::int64_t kZoneRefreshInterval = 500'000'000;

// The settings watch is a timer that only a setting of the time is to end:
// it runs to the end of time_t, independent of the time that the process
// reads (a test's preloaded clock may read years off the kernel's).
constexpr std::time_t kSettingsWatchEnd = std::numeric_limits<std::time_t>::max();

} // namespace

std::int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

timespec WallNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

X11Clock::X11Clock() {
    WatchSettings();
    // The C library reads the zone of TZ once and never again. The program
    // has one thread, and nothing changes the environment.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (std::getenv("TZ") != nullptr) {
        zone_ = Zone::Fixed;
        return;
    }
    StartWatching();
}

X11Clock::~X11Clock() {
    if (inotify_ >= 0) {
        close(inotify_);
    }
    if (mounts_ >= 0) {
        close(mounts_);
    }
    if (settings_ >= 0) {
        close(settings_);
    }
}

// Without the watch (a kernel before 3.0) a setting of the time is seen
// only by the timers' check of the wall clock, at their next deadline.
void X11Clock::WatchSettings() {
    settings_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (settings_ < 0) {
        return;
    }
    ArmSettingsWatch();
    watches_[watchCount_++] = pollfd{settings_, POLLIN, 0};
}

void X11Clock::ArmSettingsWatch() const {
    itimerspec until{};
    until.it_value.tv_sec = kSettingsWatchEnd;
    timerfd_settime(settings_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &until, nullptr);
}

// A cancelled watch is armed again. One that ran out (time_t's end, on a
// build with 32-bit time) would run out again at once: it goes.
void X11Clock::NoticeSetting() {
    std::uint64_t expiries = 0;
    if (read(settings_, &expiries, sizeof expiries) < 0 && errno == ECANCELED) {
        ArmSettingsWatch();
        wallClockSet_ = true;
        return;
    }
    if (expiries > 0) {
        std::copy(watches_ + 1, watches_ + watchCount_, watches_);
        --watchCount_;
    }
}

bool X11Clock::TakeWallClockSet() { return std::exchange(wallClockSet_, false); }

// The directory tells of a new link, the file of a change in place, and the
// mount table of a file bound over /etc/localtime, which inotify does not
// see. The kernel flags the mount table with POLLPRI on every change.
void X11Clock::StartWatching() {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
        return;
    }
    directoryWatch_ = inotify_add_watch(inotify_, kZoneDirectory, kDirectoryEvents);
    if (directoryWatch_ < 0) {
        close(inotify_);
        inotify_ = -1;
        return;
    }
    Rewatch();
    zone_ = Zone::Watched;
    watches_[watchCount_++] = pollfd{inotify_, POLLIN, 0};
    mounts_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_ >= 0) {
        watches_[watchCount_++] = pollfd{mounts_, POLLPRI, 0};
    }
}

// The file watch follows the link to the zone file; a new link or a new
// mount needs new watches. There is no file watch while /etc/localtime is
// missing: the directory tells when it comes.
void X11Clock::Rewatch() {
    int directory = inotify_add_watch(inotify_, kZoneDirectory, kDirectoryEvents);
    if (directory >= 0 && directory != directoryWatch_) {
        inotify_rm_watch(inotify_, directoryWatch_);
        directoryWatch_ = directory;
    }
    int file = inotify_add_watch(inotify_, kZoneFile, kFileEvents);
    if (fileWatch_ >= 0 && file != fileWatch_) {
        inotify_rm_watch(inotify_, fileWatch_);
    }
    fileWatch_ = file;
}

void X11Clock::Notice(std::span<const pollfd> ready) {
    for (const pollfd& watch : ready) {
        if (watch.revents == 0) {
            continue;
        }
        if (watch.fd == settings_) {
            NoticeSetting();
        } else if (watch.fd == inotify_) {
            ReadWatchEvents();
        } else {
            zoneStale_ = true;
            Rewatch();
        }
    }
}

// Events on other names in the directory leave the zone alone.
void X11Clock::ReadWatchEvents() {
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    bool zoneEvent = false;
    while ((length = read(inotify_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            zoneEvent = zoneEvent || event.wd != directoryWatch_ ||
                        (event.len > 0 && std::strcmp(name, kZoneName) == 0);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    if (zoneEvent) {
        zoneStale_ = true;
        Rewatch();
    }
}

LocalTime X11Clock::Now() {
    RefreshZone();
    const timespec now = WallNow();
    const std::tm& fields = Fields(now.tv_sec);
    return LocalTime{fields.tm_year + 1900,
                     fields.tm_mon + 1,
                     fields.tm_mday,
                     fields.tm_hour,
                     fields.tm_min,
                     // A right/ zone names a leap second 23:59:60; the
                     // Windows clock never does, and holds 59 for it.
                     std::min(fields.tm_sec, 59),
                     static_cast<int>(now.tv_nsec / 1'000'000)};
}

// localtime_r() reads the zone only once per process; tzset() re-reads it.
void X11Clock::RefreshZone() {
    if (zone_ == Zone::Polled) {
        std::int64_t now = MonotonicNow();
        zoneStale_ = zoneStale_ || now - zoneReadAt_ >= kZoneRefreshInterval;
        if (zoneStale_) {
            zoneReadAt_ = now;
        }
    }
    if (zoneStale_) {
        tzset();
        zoneStale_ = false;
        fieldsValid_ = false;
    }
}

const std::tm& X11Clock::Fields(std::time_t seconds) {
    if (!fieldsValid_ || seconds != fieldsOf_) {
        localtime_r(&seconds, &fields_);
        fieldsOf_ = seconds;
        fieldsValid_ = true;
    }
    return fields_;
}

} // namespace platform::x11
