#include "platform/TimerTable.h"

#include <algorithm>

namespace platform {

namespace {

// From the wall clock's time to the start of the second given, in
// nanoseconds. A wall clock set years away counts as 2^32 seconds away
// (longer than any interval), which no deadline waits for.
std::int64_t UntilSecond(std::int64_t second, TimerClocks now) {
    constexpr std::int64_t kFar = std::int64_t{1} << 32;
    std::int64_t seconds = std::clamp(second - now.WallSeconds, -kFar, kFar);
    return seconds * TimerTable::kSecond - now.WallNanoseconds;
}

} // namespace

bool TimerTable::Set(WindowHandle window, int id, std::int64_t interval,
                     std::int64_t monotonicNow) {
    Entry entry{window, id, interval, monotonicNow + interval};
    entry.OnTheSecond = interval % kSecond == 0;
    if (Entry* armed = Find(window, id)) {
        *armed = entry;
        return true;
    }
    if (entries_.size() >= kCapacity) {
        return false;
    }
    entries_.push_back(entry);
    return true;
}

void TimerTable::Kill(WindowHandle window, int id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.Window == window && e.Id == id; });
}

void TimerTable::KillAll(WindowHandle window) {
    std::erase_if(entries_, [&](const Entry& e) { return e.Window == window; });
}

// The earliest entry that is not held.
template <typename Entries> auto TimerTable::EarliestOf(Entries& entries, bool held) {
    auto earliest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!(held && it->OnTheSecond) &&
            (earliest == entries.end() || it->Deadline < earliest->Deadline)) {
            earliest = it;
        }
    }
    return earliest;
}

void TimerTable::Hold(bool held, TimerClocks now) {
    if (held_ && !held) {
        Realign(now);
    }
    held_ = held;
}

std::optional<std::int64_t> TimerTable::NextDeadline() const {
    auto earliest = EarliestOf(entries_, held_);
    if (earliest == entries_.end()) {
        return std::nullopt;
    }
    return earliest->Deadline;
}

std::optional<TimerTable::Expiry> TimerTable::TakeDue(TimerClocks now) {
    for (;;) {
        auto entry = EarliestOf(entries_, held_);
        if (entry == entries_.end() || entry->Deadline > now.Monotonic) {
            return std::nullopt;
        }
        if (!WaitsForWallClock(*entry, now)) {
            MoveOn(*entry, now);
            return Expiry{entry->Window, entry->Id};
        }
    }
}

void TimerTable::Realign(TimerClocks now) {
    for (Entry& entry : entries_) {
        if (entry.Aligned) {
            AimAt(entry, now.WallSeconds + 1, now);
        }
    }
}

// Aimed at the second that has begun, the deadline has passed: due at once.
void TimerTable::WallClockSet(TimerClocks now) {
    for (Entry& entry : entries_) {
        if (entry.Aligned) {
            bool begun = now.WallSeconds >= entry.WallTarget;
            AimAt(entry, now.WallSeconds + (begun ? 0 : 1), now);
        }
    }
}

// Woken a little before the wall clock reached the boundary (it slews
// against the monotonic clock): the deadline moves to the rest of the way,
// up to Latest. A wall clock further off was set back, or stands still: the
// timer expires on its interval, and aims at the seconds of the new time.
bool TimerTable::WaitsForWallClock(Entry& entry, TimerClocks now) {
    if (!entry.Aligned || now.WallSeconds >= entry.WallTarget || now.Monotonic >= entry.Latest) {
        return false;
    }
    std::int64_t rest = UntilSecond(entry.WallTarget, now);
    if (rest > kWallClockSlack) {
        return false;
    }
    entry.Deadline = std::min(now.Monotonic + rest, entry.Latest);
    return true;
}

// A timer on the second that expired before the wall clock reached its
// boundary waits one interval on the monotonic clock, then aligns again.
void TimerTable::MoveOn(Entry& entry, TimerClocks now) {
    if (entry.OnTheSecond) {
        bool reached = !entry.Aligned || now.WallSeconds >= entry.WallTarget;
        entry.Aligned = true;
        AimAt(entry, now.WallSeconds + entry.Interval / kSecond, now);
        if (!reached) {
            entry.Deadline = now.Monotonic + entry.Interval;
            entry.Latest = entry.Deadline + kWallClockSlack;
        }
        return;
    }
    std::int64_t missed = (now.Monotonic - entry.Deadline) / entry.Interval;
    entry.Deadline += (missed + 1) * entry.Interval;
}

void TimerTable::AimAt(Entry& entry, std::int64_t wallTarget, TimerClocks now) {
    entry.WallTarget = wallTarget;
    entry.Deadline = now.Monotonic + UntilSecond(wallTarget, now);
    entry.Latest = entry.Deadline + kWallClockSlack;
}

TimerTable::Entry* TimerTable::Find(WindowHandle window, int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.Window == window && e.Id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

} // namespace platform
