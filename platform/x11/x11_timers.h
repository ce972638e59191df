#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::x11 {

// The table of armed timers, on monotonic deadlines in nanoseconds. A timer
// keeps its phase: each deadline is the previous one plus the interval, and
// the intervals a late loop missed collapse into one expiry, as WM_TIMER does.
class X11Timers {
public:
    // More than any program of this kind arms; the table refuses beyond it.
    static constexpr std::size_t kCapacity = 256;

    struct Expiry {
        WindowHandle Window = 0;
        int Id = 0;
    };

    // Arms or re-arms (window, id) with its first deadline at now + interval.
    bool Set(WindowHandle window, int id, std::int64_t interval, std::int64_t now);
    void Kill(WindowHandle window, int id);
    void KillAll(WindowHandle window);

    std::optional<std::int64_t> NextDeadline() const;
    // Takes the earliest timer that is due at now and moves its deadline on.
    std::optional<Expiry> TakeDue(std::int64_t now);

private:
    struct Entry {
        WindowHandle Window = 0;
        int Id = 0;
        std::int64_t Interval = 0;
        std::int64_t Deadline = 0;
    };

    Entry* Find(WindowHandle window, int id);

    std::vector<Entry> entries_;
};

} // namespace platform::x11
