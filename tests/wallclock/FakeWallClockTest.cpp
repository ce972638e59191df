// The tests' wall clock, linked ahead of the C library: what the program
// reads while the environment holds the time, and the timers it arms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kNanoseconds = 1'000'000'000;

// Sets an environment variable for the scope, then removes it.
class Held {
public:
    Held(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~Held() { unsetenv(name_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    const char* name_;
};

// Nanoseconds since the epoch reach only 2262: instants are seconds and
// nanoseconds.
struct Instant {
    std::int64_t Seconds;
    std::int64_t Nanoseconds;
    bool operator==(const Instant&) const = default;
};

void PrintTo(const Instant& at, std::ostream* out) { *out << at.Seconds << " s " << at.Nanoseconds << " ns"; }

// The kernel's own clock, past any library, in nanoseconds (no test holds
// the kernel's time).
std::int64_t KernelNow(clockid_t clock) {
#ifdef SYS_clock_gettime64
    Instant now{}; // the kernel's 64-bit timespec
    syscall(SYS_clock_gettime64, clock, &now);
    return now.Seconds * kNanoseconds + now.Nanoseconds;
#else
    timespec now{};
    syscall(SYS_clock_gettime, clock, &now);
    return std::int64_t{now.tv_sec} * kNanoseconds + now.tv_nsec;
#endif
}

Instant ReadNow(clockid_t clock) {
    timespec now{};
    EXPECT_EQ(clock_gettime(clock, &now), 0);
    return {now.tv_sec, now.tv_nsec};
}

double ReadNanoseconds(clockid_t clock) {
    Instant now = ReadNow(clock);
    return static_cast<double>(now.Seconds * kNanoseconds + now.Nanoseconds);
}

TEST(FakeWallClockTest, HoldsTheWallClockAndLeavesTheMonotonicRunning) {
    Held held("CLOCK_FAKE_TIME", "4294967300.25"); // 2106, past 32 bits
    EXPECT_EQ(ReadNow(CLOCK_REALTIME), (Instant{4294967300, 250'000'000}));
    timeval tv{};
    ASSERT_EQ(gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(std::int64_t{tv.tv_sec}, 4294967300);
    EXPECT_EQ(tv.tv_usec, 250'000);
    EXPECT_EQ(std::int64_t{time(nullptr)}, 4294967300);
    EXPECT_NEAR(ReadNanoseconds(CLOCK_MONOTONIC), static_cast<double>(KernelNow(CLOCK_MONOTONIC)), 1e9);
}

TEST(FakeWallClockTest, WithoutASettingIsTheKernelsClock) {
    EXPECT_NEAR(ReadNanoseconds(CLOCK_REALTIME), static_cast<double>(KernelNow(CLOCK_REALTIME)), 1e9);
}

TEST(FakeWallClockTest, ReadsTheFileAtEveryCall) {
    std::string file = testing::TempDir() + "fake-wall-clock-time";
    std::string next = file + ".next";
    auto write = [](const std::string& path, const char* text) {
        std::FILE* out = std::fopen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(text, out);
        std::fclose(out);
    };
    write(file, "1483228826\n");
    Held held("CLOCK_FAKE_TIME_FILE", file);
    EXPECT_EQ(ReadNow(CLOCK_REALTIME), (Instant{1483228826, 0}));
    write(next, "2147483660.5\n");
    ASSERT_EQ(std::rename(next.c_str(), file.c_str()), 0);
    EXPECT_EQ(ReadNow(CLOCK_REALTIME), (Instant{2147483660, 500'000'000}));
    std::remove(file.c_str());
}

// An absolute deadline of CLOCK_REALTIME comes as far from the kernel's time
// as it lies from the held time: a held time in the future would otherwise
// never reach it, one in the past reach it at once.
class HeldTimerTest : public testing::TestWithParam<const char*> {};

TEST_P(HeldTimerTest, AbsoluteDeadlineComesAtItsDistanceFromTheHeldTime) {
    constexpr std::int64_t kAhead = 300'000'000;
    Held held("CLOCK_FAKE_TIME", GetParam());
    int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    ASSERT_GE(timer, 0);
    Instant now = ReadNow(CLOCK_REALTIME);
    std::int64_t nanoseconds = now.Nanoseconds + kAhead;
    itimerspec deadline{};
    deadline.it_value.tv_sec = static_cast<time_t>(now.Seconds + nanoseconds / kNanoseconds);
    deadline.it_value.tv_nsec = static_cast<long>(nanoseconds % kNanoseconds);
    std::int64_t armed = KernelNow(CLOCK_MONOTONIC);
    ASSERT_EQ(timerfd_settime(timer, TFD_TIMER_ABSTIME, &deadline, nullptr), 0);
    pollfd ready{timer, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 30'000), 1) << "not due within 30 s";
    EXPECT_GE(KernelNow(CLOCK_MONOTONIC) - armed, kAhead) << "due before its time";
    close(timer);
}

INSTANTIATE_TEST_SUITE_P(HeldTimes, HeldTimerTest,
                         testing::Values("1483228826",        // 2016, in the kernel's past
                                         "253402300799.9"));  // 9999, in its future

} // namespace
