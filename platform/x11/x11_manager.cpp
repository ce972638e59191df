// Requests to the window manager and what it reports back: states, the
// active window, the frame's extents.

#include "platform/x11/x11_platform.h"

#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;

constexpr long kSourceApplication = 1;
constexpr std::int64_t kFrameExtentsWait = 300'000'000;

struct PropertyWanted {
    ::Window Xid;
    Atom Property;
};

// The parameter types are those of XIfEvent's predicate, whose argument is
// a byte pointer: the wanted pair is copied out, not cast to.
// NOLINTNEXTLINE(readability-non-const-parameter)
Bool IsPropertyChange(Display*, XEvent* event, XPointer argument) {
    PropertyWanted wanted{};
    std::memcpy(&wanted, argument, sizeof wanted);
    return event->type == PropertyNotify && event->xproperty.window == wanted.Xid &&
           event->xproperty.atom == wanted.Property;
}

} // namespace

void X11Platform::ChangeNetWmState(const X11Window& window, bool add, Atom first, Atom second) {
    SendToManager(display_, root_, window.Xid, atoms_.NetWmState,
                  {add ? kNetWmStateAdd : kNetWmStateRemove, static_cast<long>(first),
                   static_cast<long>(second), kSourceApplication});
}

void X11Platform::Activate(const X11Window& window) {
    if (!WindowManagerPresent()) {
        XSetInputFocus(display_, window.Xid, RevertToParent, CurrentTime);
        return;
    }
    SendToManager(display_, root_, window.Xid, atoms_.NetActiveWindow,
                  {kSourceApplication, CurrentTime});
}

ManagerStates X11Platform::ReadManagerStates(const X11Window& window) {
    std::optional<Property> read =
        ReadProperty(display_, window.Xid, atoms_.NetWmState, 32, XA_ATOM);
    ManagerStates states;
    if (read && read->Type == XA_ATOM && read->Format == 32) {
        for (Atom state : read->Items) {
            states.Maximized = states.Maximized || state == atoms_.NetWmStateMaximizedVert ||
                               state == atoms_.NetWmStateMaximizedHorz;
            states.Fullscreen = states.Fullscreen || state == atoms_.NetWmStateFullscreen;
        }
    }
    return states;
}

void X11Platform::ReadFrameExtents(X11Window& window) {
    bool reported = window.FrameReported;
    window.Frame = {};
    window.ExtentsKnown = true;
    window.FrameReported = false;
    std::optional<Property> read =
        ReadProperty(display_, window.Xid, atoms_.NetFrameExtents, 4, XA_CARDINAL);
    if (!read) {
        return;
    }
    window.FrameReported = read->Type == XA_CARDINAL && read->Format == 32 && read->Count == 4;
    if (window.FrameReported) {
        const std::vector<unsigned long>& extents = read->Items;
        window.Frame = {static_cast<long>(extents[0]), static_cast<long>(extents[1]),
                        static_cast<long>(extents[2]), static_cast<long>(extents[3])};
    }
    if (window.FrameReported && !reported && window.Centered) {
        Recenter(window);
    }
}

// NOTE: a window manager sets _NET_FRAME_EXTENTS only when it manages the
// window, which is after the map; before it, the window is centred with
// the size of its frame, so it asks for an estimate and waits a little for
// the answer. Without an EWMH window manager there is no frame and nobody
// to answer.
void X11Platform::RequestFrameExtents(X11Window& window) {
    if (!WindowManagerPresent()) {
        window.Frame = {};
        window.ExtentsKnown = true;
        return;
    }
    SendToManager(display_, root_, window.Xid, atoms_.NetRequestFrameExtents, {});
    window.ExtentsAsked = true;
    XFlush(display_);
    PropertyWanted wanted{window.Xid, atoms_.NetFrameExtents};
    AwaitEvent(IsPropertyChange, reinterpret_cast<XPointer>(&wanted), kFrameExtentsWait);
    ReadFrameExtents(window);
}

bool X11Platform::WindowManagerPresent() {
    std::optional<Property> read =
        ReadProperty(display_, root_, atoms_.NetSupportingWmCheck, 1, XA_WINDOW);
    return read && read->Type == XA_WINDOW && read->Count == 1;
}

} // namespace platform::x11
