#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The two clocks that a timer reads: the monotonic one that it waits on, in
// nanoseconds, and the wall clock whose seconds the clock shows, in seconds
// of its own epoch and nanoseconds, which reach the year 9999 and beyond.
struct TimerClocks {
    std::int64_t Monotonic = 0;
    std::int64_t WallSeconds = 0;
    std::int64_t WallNanoseconds = 0;
};

// The table of armed timers, for the backends that run timers on deadlines
// of their own. A timer's first expiry comes one interval after it was set,
// on the monotonic clock. After that a timer of whole seconds expires just
// after a second boundary of the wall clock, never before it, so that the
// face it draws shows the second that has just begun; any other timer keeps
// its phase, each deadline the previous one plus the interval. The
// intervals a late loop missed collapse into one expiry, as WM_TIMER does.
class TimerTable {
public:
    // More than any program of this kind arms; the table refuses beyond it.
    static constexpr std::size_t kCapacity = 256;
    static constexpr std::int64_t kSecond = 1'000'000'000;
    // How long a timer on the second waits for the wall clock past the time
    // that the monotonic clock said the boundary would come. The two run
    // together but for the wall clock's slewing, at most 0.5 ms a second; a
    // wall clock further behind was set back, or stands still (held by a
    // debugger or a test), and the timer does not wait for it.
    static constexpr std::int64_t kWallClockSlack = 20'000'000;

    struct Expiry {
        WindowHandle Window = 0;
        int Id = 0;
    };

    // Arms or re-arms (window, id) with its first deadline at now + interval.
    bool Set(WindowHandle window, int id, std::int64_t interval, std::int64_t monotonicNow);
    void Kill(WindowHandle window, int id);
    void KillAll(WindowHandle window);

    // The timers on the second are what a window shows each second; while
    // nothing of the program is seen they are held: no deadline, no expiry.
    // Let go, they aim at the next second. Other timers run on.
    void Hold(bool held, TimerClocks now);
    bool Held() const { return held_; }

    // The earliest deadline, on the monotonic clock.
    std::optional<std::int64_t> NextDeadline() const;
    // Takes the earliest timer that is due and moves its deadline on.
    std::optional<Expiry> TakeDue(TimerClocks now);
    // The timers on the second aim again at the next boundary of the wall
    // clock, after the program slept unseen.
    void Realign(TimerClocks now);
    // The same after the wall clock was set, but a timer whose second has
    // begun (the clock was set on past it) is due at once, so that no second
    // goes unshown.
    void WallClockSet(TimerClocks now);

private:
    struct Entry {
        WindowHandle Window = 0;
        int Id = 0;
        std::int64_t Interval = 0;
        std::int64_t Deadline = 0; // monotonic
        // For a timer on the second after its first expiry: the second of
        // the wall clock it waits for, and the latest monotonic time it
        // waits until.
        std::int64_t WallTarget = 0;
        std::int64_t Latest = 0;
        bool OnTheSecond = false;
        bool Aligned = false;
    };

    Entry* Find(WindowHandle window, int id);
    template <typename Entries> static auto EarliestOf(Entries& entries, bool held);
    static bool WaitsForWallClock(Entry& entry, TimerClocks now);
    static void MoveOn(Entry& entry, TimerClocks now);
    static void AimAt(Entry& entry, std::int64_t wallTarget, TimerClocks now);

    std::vector<Entry> entries_;
    bool held_ = false;
};

} // namespace platform
