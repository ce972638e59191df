// The tests' wall clock, preloaded into a program (or linked into a test)
// ahead of the C library: CLOCK_REALTIME, gettimeofday and time answer an
// instant that the environment names and stand still there, while
// CLOCK_MONOTONIC and every other clock run as the kernel's, so that the
// program's timers run. A 32-bit program's calls with 64-bit times
// (__clock_gettime64, ...) are answered too, which Debian's libfaketime
// leaves to the real clock; its calls with 32-bit times fail with
// EOVERFLOW past 2038, as the C library's do.
//
//   CLOCK_FAKE_TIME=<seconds since the epoch>[.<fraction>]
//   CLOCK_FAKE_TIME_FILE=<a file holding that>
//                   read at every call: a test moves the time by renaming
//                   a new file over it
//
// Neither set: every call is the kernel's. An absolute timer of
// CLOCK_REALTIME (timerfd_settime with TFD_TIMER_ABSTIME) is due as far
// from the kernel's time as its deadline is from the held one; the kernel
// never sees the held time, so a timer armed once for several periods
// follows the kernel's clock after the first.
//
// Compiled with the C library's default time_t, so that the 32-bit names
// are the 32-bit calls.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS

#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kNanoseconds = 1'000'000'000;

struct Instant {
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
};

// The kernel's timespec with 64-bit fields: a 32-bit program's 64-bit
// timespec on the little-endian ABIs built here, its nanoseconds in the
// low half.
struct KernelTimespec {
    std::int64_t Seconds;
    std::int64_t Nanoseconds;
};
struct KernelItimerspec {
    KernelTimespec Interval;
    KernelTimespec Value;
};

#ifdef SYS_clock_gettime64
static_assert(std::endian::native == std::endian::little,
              "64-bit timespecs laid out for little-endian");
constexpr long kClockGettime = SYS_clock_gettime64;
constexpr long kTimerfdSettime = SYS_timerfd_settime64;
#else
constexpr long kClockGettime = SYS_clock_gettime;
constexpr long kTimerfdSettime = SYS_timerfd_settime;
#endif

[[noreturn]] void Fail(const char* what, const char* text) {
    std::fprintf(stderr, "fake_wall_clock: %s: '%s'\n", what, text);
    std::abort();
}

Instant Parse(const char* text) {
    Instant at;
    char* end = nullptr;
    errno = 0;
    at.Seconds = std::strtoll(text, &end, 10);
    if (end == text || errno != 0) {
        Fail("no seconds since the epoch", text);
    }
    if (*end == '.') {
        std::int64_t scale = kNanoseconds;
        for (++end; *end >= '0' && *end <= '9'; ++end) {
            scale /= 10;
            at.Nanoseconds += (*end - '0') * scale;
        }
    }
    if (*end != '\0' && *end != '\n') {
        Fail("not <seconds>[.<fraction>]", text);
    }
    return at;
}

Instant ReadFile(const char* path) {
    std::array<char, 64> text{};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot open CLOCK_FAKE_TIME_FILE", path);
    }
    ssize_t length = read(fd, text.data(), text.size() - 1);
    close(fd);
    if (length <= 0) {
        Fail("cannot read CLOCK_FAKE_TIME_FILE", path);
    }
    return Parse(text.data());
}

// Read at every call: a test may set the environment while it runs.
std::optional<Instant> HeldTime() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (const char* path = std::getenv("CLOCK_FAKE_TIME_FILE")) {
        return ReadFile(path);
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (const char* text = std::getenv("CLOCK_FAKE_TIME")) {
        return Parse(text);
    }
    return std::nullopt;
}

bool IsWallClock(clockid_t clock) {
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

// The answer for the clock, or -1 with errno as the kernel set it.
int Now(clockid_t clock, Instant& now) {
    if (IsWallClock(clock)) {
        if (auto held = HeldTime()) {
            now = *held;
            return 0;
        }
    }
    KernelTimespec kernel{};
    if (syscall(kClockGettime, clock, &kernel) != 0) {
        return -1;
    }
    now = {kernel.Seconds, kernel.Nanoseconds};
    return 0;
}

bool FitsTime32(const Instant& at) { return at.Seconds >= INT32_MIN && at.Seconds <= INT32_MAX; }

// The timers of CLOCK_REALTIME among the timer descriptors, by number.
std::array<bool, 4096> realtimeTimers{};

bool IsRealtimeTimer(int fd) {
    return fd >= 0 && static_cast<std::size_t>(fd) < realtimeTimers.size() && realtimeTimers.at(fd);
}

// A held deadline as the kernel's: as far from the kernel's time as it is
// from the held time.
KernelTimespec KernelDeadline(const KernelTimespec& deadline) {
    auto held = HeldTime();
    KernelTimespec kernel{};
    if (!held || (deadline.Seconds == 0 && deadline.Nanoseconds == 0) ||
        syscall(kClockGettime, CLOCK_REALTIME, &kernel) != 0) {
        return deadline;
    }
    // In seconds and nanoseconds apart: nanoseconds since the epoch end in
    // 2262. A deadline at the end of time (a watch that only a setting of the
    // time is to end) stays there.
    KernelTimespec at{0, kernel.Nanoseconds + (deadline.Nanoseconds - held->Nanoseconds)};
    if (__builtin_sub_overflow(deadline.Seconds, held->Seconds, &at.Seconds) ||
        __builtin_add_overflow(at.Seconds, kernel.Seconds, &at.Seconds)) {
        return {INT64_MAX / 2, 0};
    }
    if (at.Nanoseconds < 0) {
        at.Seconds -= 1;
        at.Nanoseconds += kNanoseconds;
    } else if (at.Nanoseconds >= kNanoseconds) {
        at.Seconds += 1;
        at.Nanoseconds -= kNanoseconds;
    }
    return at;
}

int SetTimer(int fd, int flags, KernelItimerspec timer, KernelItimerspec* old) {
    if ((flags & TFD_TIMER_ABSTIME) != 0 && IsRealtimeTimer(fd)) {
        timer.Value = KernelDeadline(timer.Value);
    }
    return static_cast<int>(syscall(kTimerfdSettime, fd, flags, &timer, old));
}

} // namespace

// The C library's names, each defined with parameters named here.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-inconsistent-declaration-parameter-name)
extern "C" {

int timerfd_create(int clock, int flags) noexcept {
    int fd = static_cast<int>(syscall(SYS_timerfd_create, clock, flags));
    if (fd >= 0 && static_cast<std::size_t>(fd) < realtimeTimers.size()) {
        realtimeTimers.at(fd) = IsWallClock(clock);
    }
    return fd;
}

#ifdef SYS_clock_gettime64
// The calls with 64-bit times of a 32-bit program (_TIME_BITS=64).
int __clock_gettime64(clockid_t clock, KernelTimespec* out) noexcept {
    Instant now;
    if (Now(clock, now) != 0) {
        return -1;
    }
    *out = {now.Seconds, now.Nanoseconds};
    return 0;
}

struct Timeval64 {
    std::int64_t Seconds;
    std::int64_t Microseconds;
};

int __gettimeofday64(Timeval64* out, void* zone) noexcept {
    Instant now;
    Now(CLOCK_REALTIME, now);
    if (out != nullptr) {
        *out = {now.Seconds, now.Nanoseconds / 1000};
    }
    if (zone != nullptr) {
        std::memset(zone, 0, sizeof(struct timezone));
    }
    return 0;
}

std::int64_t __time64(std::int64_t* out) noexcept {
    Instant now;
    Now(CLOCK_REALTIME, now);
    if (out != nullptr) {
        *out = now.Seconds;
    }
    return now.Seconds;
}

int __timerfd_settime64(int fd, int flags, const KernelItimerspec* timer,
                        KernelItimerspec* old) noexcept {
    // The nanoseconds' upper halves are padding, which the kernel ignores.
    KernelItimerspec copy = *timer;
    copy.Interval.Nanoseconds = static_cast<std::int32_t>(copy.Interval.Nanoseconds);
    copy.Value.Nanoseconds = static_cast<std::int32_t>(copy.Value.Nanoseconds);
    return SetTimer(fd, flags, copy, old);
}
#endif

// The calls with the time_t of the build: 64 bits on a 64-bit machine,
// else 32, which cannot hold a time past 2038.
int clock_gettime(clockid_t clock, timespec* out) noexcept {
    Instant now;
    if (Now(clock, now) != 0) {
        return -1;
    }
    if (sizeof(time_t) < sizeof(std::int64_t) && !FitsTime32(now)) {
        errno = EOVERFLOW;
        return -1;
    }
    out->tv_sec = static_cast<time_t>(now.Seconds);
    out->tv_nsec = static_cast<long>(now.Nanoseconds);
    return 0;
}

int gettimeofday(timeval* out, void* zone) noexcept {
    Instant now;
    Now(CLOCK_REALTIME, now);
    if (sizeof(time_t) < sizeof(std::int64_t) && !FitsTime32(now)) {
        errno = EOVERFLOW;
        return -1;
    }
    out->tv_sec = static_cast<time_t>(now.Seconds);
    out->tv_usec = static_cast<suseconds_t>(now.Nanoseconds / 1000);
    if (zone != nullptr) {
        std::memset(zone, 0, sizeof(struct timezone));
    }
    return 0;
}

time_t time(time_t* out) noexcept {
    Instant now;
    Now(CLOCK_REALTIME, now);
    if (sizeof(time_t) < sizeof(std::int64_t) && !FitsTime32(now)) {
        errno = EOVERFLOW;
        return static_cast<time_t>(-1);
    }
    if (out != nullptr) {
        *out = static_cast<time_t>(now.Seconds);
    }
    return static_cast<time_t>(now.Seconds);
}

int timerfd_settime(int fd, int flags, const itimerspec* timer, itimerspec* old) noexcept {
    KernelItimerspec wide{{timer->it_interval.tv_sec, timer->it_interval.tv_nsec},
                          {timer->it_value.tv_sec, timer->it_value.tv_nsec}};
    KernelItimerspec was{};
    int result = SetTimer(fd, flags, wide, &was);
    if (result == 0 && old != nullptr) {
        old->it_interval = {static_cast<time_t>(was.Interval.Seconds),
                            static_cast<long>(was.Interval.Nanoseconds)};
        old->it_value = {static_cast<time_t>(was.Value.Seconds),
                         static_cast<long>(was.Value.Nanoseconds)};
    }
    return result;
}

} // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-inconsistent-declaration-parameter-name)
