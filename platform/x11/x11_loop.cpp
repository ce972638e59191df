#include "platform/x11/x11_platform.h"

#include "platform/x11/x11_flush.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <array>
#include <limits>
#include <poll.h>
#include <span>
#include <utility>

namespace platform::x11 {

namespace {

// Windows raises shorter intervals to USER_TIMER_MINIMUM; so do we, which
// also keeps a zero interval from spinning the loop. The soak test builds
// this backend with a lower floor (tests/soak), to run its ticks sooner.
#ifndef CLOCK_X11_TIMER_FLOOR_NS
#define CLOCK_X11_TIMER_FLOOR_NS 10'000'000
#endif
constexpr std::int64_t kMinimumInterval = CLOCK_X11_TIMER_FLOOR_NS;

} // namespace

bool X11Platform::SetTimer(WindowHandle window, int id, unsigned milliseconds) {
    return timers_.Set(window, id,
                       std::max(std::int64_t{milliseconds} * 1'000'000, kMinimumInterval),
                       MonotonicNow());
}

void X11Platform::KillTimer(WindowHandle window, int id) { timers_.Kill(window, id); }

// A posted quit first, then what the server sent, then a due timer, as
// Windows orders WM_QUIT, input and WM_TIMER.
bool X11Platform::TakeMessage(Message& message) {
    message = Message{};
    if (quitPosted_) {
        quitPosted_ = false;
        message.Kind = MessageKind::Quit;
        message.Param = exitCode_;
        return true;
    }
    XEvent event;
    if (NextEvent(event)) {
        Translate(event, message);
        return true;
    }
    if (auto expiry = timers_.TakeDue(ClocksNow())) {
        message.Kind = MessageKind::Timer;
        message.Window = expiry->Window;
        message.Param = expiry->Id;
        return true;
    }
    return false;
}

// Flushes the requests of the tick, then sleeps until the server writes or
// the earliest timer is due: one wake-up per tick, no request on the way.
// While every window that the program shows is minimised, nobody sees a
// tick: the timers on the second are held (NoteSight), and only the server
// wakes the program.
void X11Platform::WaitMessage() {
    if (FlushRequests(display_)) {
        socketReadable_ = true;
    }
    if (quitPosted_ || socketReadable_ || XQLength(display_) > 0) {
        return;
    }
    // Every event that could explain an error has been taken by now.
    errors_.Report();
    HoldTimersWhileUnseen();
    int timeout = -1;
    if (std::optional<std::int64_t> deadline = timers_.NextDeadline()) {
        std::int64_t remaining = *deadline - MonotonicNow();
        if (remaining <= 0) {
            return;
        }
        // Rounded up: waking before the deadline would cost a second wait.
        timeout = static_cast<int>(std::min<std::int64_t>((remaining + 999'999) / 1'000'000,
                                                          std::numeric_limits<int>::max()));
    }
    // NOTE: poll, not ppoll. After SIGSTOP and SIGCONT the kernel restarts
    // poll against its original deadline, but ppoll with the time that was
    // left when the process stopped, which would hold back the tick that
    // makes up for the stall by up to an interval.
    // The clock's watches wait with the connection; they wake the loop only
    // when the zone may have changed or the wall clock was set.
    std::array<pollfd, 1 + X11Clock::kMaxWatches> ready{
        pollfd{ConnectionNumber(display_), POLLIN, 0}};
    std::span<const pollfd> watches = clock_.Watches();
    std::copy(watches.begin(), watches.end(), ready.begin() + 1);
    if (poll(ready.data(), 1 + watches.size(), timeout) <= 0) {
        return;
    }
    if (ready[0].revents != 0) {
        socketReadable_ = true;
    }
    clock_.Notice(std::span(ready).subspan(1, watches.size()));
    if (clock_.TakeWallClockSet()) {
        timers_.WallClockSet(ClocksNow());
    }
}

TimerClocks X11Platform::ClocksNow() const {
    std::int64_t monotonic = MonotonicNow();
    timespec wall = WallNow();
    return {monotonic, wall.tv_sec, wall.tv_nsec};
}

// Shows a window and none is on screen: all are minimised (or on another
// desktop, which unmaps them as well). A window that waits for the manager
// to map it first is not taken for minimised.
bool X11Platform::Unseen() const {
    bool shown = false;
    for (const auto& [handle, window] : windows_) {
        bool out = window->Iconic || (window->MapReported && !window->Mapped);
        if (window->Visible && !window->Withdrawn) {
            if (!out) {
                return false;
            }
            shown = true;
        } else if (window->Mapped && !window->Iconic) {
            return false;
        }
    }
    return shown;
}

void X11Platform::NoteSight(X11Window& window, bool mapped, bool iconic) {
    window.MapReported = window.MapReported || mapped;
    window.Mapped = mapped;
    window.Iconic = iconic;
    HoldTimersWhileUnseen();
}

// Also when the program shows, hides or destroys a window.
void X11Platform::HoldTimersWhileUnseen() {
    if (bool unseen = Unseen(); unseen != timers_.Held()) {
        timers_.Hold(unseen, ClocksNow());
    }
}

bool X11Platform::ReadIconic(const X11Window& window) {
    std::optional<Property> state =
        ReadProperty(display_, window.Xid, atoms_.WmState, 1, atoms_.WmState);
    return state && state->Format == 32 && !state->Items.empty() && state->Items[0] == IconicState;
}

// A message may outlive its window: the program can destroy a window
// between taking a message of it and dispatching that message.
void X11Platform::DispatchToHandler(const Message& message) {
    if (message.Kind == MessageKind::Timer) {
        if (WindowHandler* handler = TimerHandlerOf(message.Window)) {
            handler->Timer(static_cast<int>(message.Param));
        }
        return;
    }
    X11Window* window = Find(message.Window);
    if (window == nullptr) {
        return;
    }
    switch (message.Kind) {
    case MessageKind::Paint:
        DispatchPaint(message.Window);
        break;
    case MessageKind::Resize:
        window->Handler->Resized(window->Client);
        break;
    case MessageKind::Close:
        window->Handler->CloseRequested();
        break;
    default:
        break;
    }
}

WindowHandler* X11Platform::TimerHandlerOf(WindowHandle handle) {
    if (auto it = messageWindows_.find(handle); it != messageWindows_.end()) {
        return it->second;
    }
    X11Window* window = Find(handle);
    return window != nullptr ? window->Handler : nullptr;
}

void X11Platform::PostQuitMessage(int exitCode) {
    quitPosted_ = true;
    exitCode_ = exitCode;
}

// Takes the first event that the predicate picks, waiting for it at most
// the time given; tells whether it came. For the few answers that a request
// must have before the program goes on.
bool X11Platform::AwaitEvent(EventPredicate picks, XPointer argument, std::int64_t nanoseconds) {
    std::int64_t deadline = MonotonicNow() + nanoseconds;
    XEvent event;
    while (!XCheckIfEvent(display_, &event, picks, argument)) {
        std::int64_t remaining = deadline - MonotonicNow();
        if (remaining <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>((remaining + 999'999) / 1'000'000));
    }
    return true;
}

// Xlib's queue first; the socket only when the last poll found it readable,
// since asking an empty socket costs a read per tick.
bool X11Platform::NextEvent(XEvent& event) {
    if (XQLength(display_) == 0) {
        if (!socketReadable_) {
            return false;
        }
        socketReadable_ = false;
        if (XPending(display_) == 0) {
            return false;
        }
    }
    XNextEvent(display_, &event);
    return true;
}

void X11Platform::Translate(const XEvent& event, Message& message) {
    message.Kind = MessageKind::Other;
    message.Data[0] = static_cast<std::uintptr_t>(event.type);
    if (event.xany.window == root_) {
        MonitorsMayHaveChanged(event);
        return;
    }
    X11Window* window = FindByXid(event.xany.window);
    if (window == nullptr) {
        return;
    }
    message.Window = window->Xid;
    switch (event.type) {
    case Expose:
        TranslateExpose(event.xexpose, *window, message);
        break;
    case ConfigureNotify:
        TranslateConfigure(event.xconfigure, *window, message);
        break;
    case ReparentNotify:
        window->Reparented = event.xreparent.parent != root_;
        break;
    case MapNotify:
        NoteSight(*window, true, window->Iconic);
        if (!std::exchange(window->SizeReported, true)) {
            message.Kind = MessageKind::Resize;
        }
        break;
    case UnmapNotify:
        NoteSight(*window, false, window->Iconic);
        break;
    case DestroyNotify:
        Destroyed(*window);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == atoms_.NetFrameExtents) {
            ReadFrameExtents(*window);
        } else if (event.xproperty.atom == atoms_.NetWmState) {
            UndoManagerStates(*window);
        } else if (event.xproperty.atom == atoms_.WmState) {
            NoteSight(*window, window->Mapped, ReadIconic(*window));
        }
        break;
    case ClientMessage:
        TranslateClientMessage(event.xclient, *window, message);
        break;
    case KeyPress:
    case ButtonPress:
    case ButtonRelease:
        TranslateInput(event, *window, message);
        break;
    default:
        break;
    }
}

// Exposures gather into the window's damage until the last of a series;
// then one Paint repaints all of it.
void X11Platform::TranslateExpose(const XExposeEvent& event, X11Window& window, Message& message) {
    XRectangle area{static_cast<short>(event.x), static_cast<short>(event.y),
                    static_cast<unsigned short>(event.width),
                    static_cast<unsigned short>(event.height)};
    XUnionRectWithRegion(&area, window.Damage.get(), window.Damage.get());
    if (event.count == 0) {
        message.Kind = MessageKind::Paint;
    }
}

void X11Platform::TranslateConfigure(const XConfigureEvent& event, X11Window& window,
                                     Message& message) {
    NotePlace(window, event);
    Size size{event.width, event.height};
    KeepFixedSize(window, size);
    if (size == window.Client) {
        return;
    }
    window.Client = size;
    window.SizeReported = true;
    message.Kind = MessageKind::Resize;
}

void X11Platform::TranslateClientMessage(const XClientMessageEvent& event, X11Window& window,
                                         Message& message) const {
    bool deleteWindow = event.message_type == atoms_.WmProtocols && event.format == 32 &&
                        static_cast<Atom>(event.data.l[0]) == atoms_.WmDeleteWindow;
    if (deleteWindow && window.Enabled) {
        message.Kind = MessageKind::Close;
    }
}

// Keys and clicks reach only the message box, which reads them from the
// message; a disabled window's input is dropped here.
void X11Platform::TranslateInput(const XEvent& event, X11Window& window, Message& message) {
    if (!window.Enabled) {
        message.Data[0] = 0;
        return;
    }
    if (event.type == KeyPress) {
        XKeyEvent key = event.xkey;
        message.Data[1] = XLookupKeysym(&key, 0);
        return;
    }
    message.Data[1] = static_cast<std::uintptr_t>(event.xbutton.x);
    message.Data[2] = static_cast<std::uintptr_t>(event.xbutton.y);
    message.Data[3] = event.xbutton.button;
}

void X11Platform::DispatchPaint(WindowHandle handle) {
    X11Window* window = Find(handle);
    if (window->Damage == nullptr || XEmptyRegion(window->Damage.get())) {
        return;
    }
    RegionPtr damage = std::exchange(window->Damage, RegionPtr(XCreateRegion()));
    X11DeviceContext* dc = DeviceContextOf(*window);
    if (dc == nullptr) {
        return;
    }
    dc->Reset();
    dc->SetClip(damage.get());
    window->Handler->Paint(*dc);
    // The handler may have destroyed the window, and the context with it.
    if (X11Window* after = Find(handle); after != nullptr && after->Dc.get() == dc) {
        dc->SetClip(nullptr);
    }
}

} // namespace platform::x11
