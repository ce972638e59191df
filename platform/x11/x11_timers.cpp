/*
 * Keeps armed timers in an unsorted vector and scans it for the earliest deadline. Set fills the
 * table, NextDeadline peeks at it, and TakeDue hands out one expiry per call and re-arms that
 * entry. The caller supplies the time, so Set and TakeDue must be given the same clock.
 */
#include "platform/x11/x11_timers.h"

#include <algorithm>

namespace platform::x11 {

namespace {

// Windows raises shorter intervals to USER_TIMER_MINIMUM; so do we, which
// also keeps a zero interval from spinning the loop. The soak test builds
// this backend with a lower floor (tests/soak), to run its ticks sooner.
#ifndef CLOCK_X11_TIMER_FLOOR_NS
#define CLOCK_X11_TIMER_FLOOR_NS 10'000'000
#endif
constexpr std::int64_t kMinimumInterval = CLOCK_X11_TIMER_FLOOR_NS;

// A template, so that the const NextDeadline and the modifying TakeDue share it. Gives end() for
// an empty table; among equal deadlines the entry armed first wins.
template <typename Entries> auto EarliestOf(Entries& entries) {
    return std::min_element(entries.begin(), entries.end(),
                            [](const auto& a, const auto& b) { return a.Deadline < b.Deadline; });
}

} // namespace

bool X11Timers::Set(WindowHandle window, int id, std::int64_t interval, std::int64_t now) {
    interval = std::max(interval, kMinimumInterval);
    if (Entry* entry = Find(window, id)) {
        entry->Interval = interval;
        entry->Deadline = now + interval;
        return true;
    }
    // Checked after the lookup, so a full table still re-arms its existing timers.
    if (entries_.size() >= kCapacity) {
        return false;
    }
    entries_.push_back(Entry{window, id, interval, now + interval});
    return true;
}

void X11Timers::Kill(WindowHandle window, int id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.Window == window && e.Id == id; });
}

void X11Timers::KillAll(WindowHandle window) {
    std::erase_if(entries_, [&](const Entry& e) { return e.Window == window; });
}

std::optional<std::int64_t> X11Timers::NextDeadline() const {
    auto earliest = EarliestOf(entries_);
    if (earliest == entries_.end()) {
        return std::nullopt;
    }
    return earliest->Deadline;
}

std::optional<X11Timers::Expiry> X11Timers::TakeDue(std::int64_t now) {
    auto entry = EarliestOf(entries_);
    if (entry == entries_.end() || entry->Deadline > now) {
        return std::nullopt;
    }
    // With deadline 100, interval 10 and now 125, missed is 2 and the deadline becomes 130: always
    // past now, so repeated calls with one now run out.
    std::int64_t missed = (now - entry->Deadline) / entry->Interval;
    entry->Deadline += (missed + 1) * entry->Interval;
    return Expiry{entry->Window, entry->Id};
}

// The pointer is good only until entries_ next grows or shrinks.
X11Timers::Entry* X11Timers::Find(WindowHandle window, int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.Window == window && e.Id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

} // namespace platform::x11
