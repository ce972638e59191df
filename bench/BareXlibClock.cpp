// The floor of bench/compare_xclock.sh: the least an Xlib client does to
// draw once a second. It opens a 138 x 136 window titled "bare-xlib-clock"
// and, once a second, draws one line with XDrawLine and flushes; between
// the seconds it sleeps in poll on the connection, and it handles its
// events in the usual XPending and XNextEvent loop. Closing the window ends
// it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <ctime>
#include <poll.h>

namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// False once the window manager asks the window to close.
bool HandleEvents(Display* display, Atom deleteWindow) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            return false;
        }
    }
    return true;
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("bare-xlib-clock: cannot open the display\n", stderr);
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 138, 136, 0,
                                        BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "bare-xlib-clock");
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XMapWindow(display, window);

    long long next = Now() + kNanosecondsPerSecond;
    int second = 0;
    while (HandleEvents(display, deleteWindow)) {
        long long left = next - Now();
        int timeout = left > 0 ? static_cast<int>((left + 999'999) / 1'000'000) : 0;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, timeout) != 0) {
            continue;
        }
        second = (second + 1) % 60;
        XDrawLine(display, window, gc, 69, 68, 9 + 2 * second, 13);
        XFlush(display);
        next += kNanosecondsPerSecond;
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
