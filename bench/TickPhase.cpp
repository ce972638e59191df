// The stopwatch of bench/tick_table.sh: how late after the wall-clock
// second each drawing of a window comes. It watches the window through the
// Damage extension and, for each drawing, prints the microseconds from the
// last second boundary of CLOCK_REALTIME to the moment the first report of
// that drawing arrives. Reports within 200 ms of a drawing's first belong
// to it: a tick's requests come in one flush, but the server may report
// them in parts.
//
//   tick_phase <window id> <drawings> <timeout-ms>
//
// Exit codes: 0 done, 1 fewer drawings before the timeout, 2 bad use or no
// Damage extension.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>

namespace {

constexpr long long kMicrosecondsPerSecond = 1'000'000;
constexpr long long kSameDrawing = 200'000;

long long Microseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * kMicrosecondsPerSecond + now.tv_nsec / 1000;
}

// True when a Damage report came before the deadline (monotonic µs).
bool AwaitReport(Display* display, int damageEvent, long long deadline) {
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                return true;
            }
        }
        const long long left = deadline - Microseconds(CLOCK_MONOTONIC);
        if (left <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left / 1000 + 1));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: tick_phase <window id> <drawings> <timeout-ms>\n", stderr);
        return 2;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const long drawings = std::strtol(argv[2], nullptr, 10);
    const long long deadline =
        Microseconds(CLOCK_MONOTONIC) + std::strtoll(argv[3], nullptr, 10) * 1000;
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fputs("tick_phase: no display with the Damage extension\n", stderr);
        return 2;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    // The server reports the whole window at the start: no drawing.
    XSync(display, False);
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    long seen = 0;
    long long last = 0;
    while (seen < drawings && AwaitReport(display, damageEvent, deadline)) {
        const long long now = Microseconds(CLOCK_MONOTONIC);
        const long long wall = Microseconds(CLOCK_REALTIME);
        XDamageSubtract(display, damage, None, None);
        XFlush(display);
        if (seen == 0 || now - last >= kSameDrawing) {
            std::printf("%lld\n", wall % kMicrosecondsPerSecond);
            std::fflush(stdout);
            last = now;
            ++seen;
        }
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return seen == drawings ? 0 : 1;
}
