// Placing a window: its frame's corner, centring with the frame once it is
// known, and telling the manager's answers from moves that others made.

#include "platform/x11/x11_platform.h"

#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xrandr.h>
#include <algorithm>

namespace platform::x11 {

namespace {

Size OuterSize(const X11Window& window) {
    const FrameExtents& frame = window.Frame;
    return {window.Client.Width + static_cast<int>(frame.Left + frame.Right),
            window.Client.Height + static_cast<int>(frame.Top + frame.Bottom)};
}

// As the form centres itself: integer halves, never off the top-left.
Point CenterOffset(Size area, Size outer) {
    return {std::max(0, (area.Width - outer.Width) / 2),
            std::max(0, (area.Height - outer.Height) / 2)};
}

Size SizeOf(const Rect& area) { return {area.Right - area.Left, area.Bottom - area.Top}; }

} // namespace

// Positions count from the primary monitor's corner, as on Windows, where
// that corner is the origin of the screen.
void X11Platform::SetWindowPosition(WindowHandle handle, Point position) {
    X11Window& window = WindowOf(handle);
    Rect primary = Monitors(display_, root_).front();
    window.Centered =
        !window.FrameReported && position == CenterOffset(SizeOf(primary), OuterSize(window));
    window.MovedByOthers = false;
    MoveFrame(window, {primary.Left + position.X, primary.Top + position.Y});
}

// The place of a window comes back from the manager in ConfigureNotify
// events (NotePlace); the first after a request answers it.
void X11Platform::AskToPlace(X11Window& window) {
    window.AskedSerial = NextRequest(display_);
    window.AnswerPending = true;
}

Size X11Platform::GetWindowSize(WindowHandle handle) {
    X11Window& window = WindowOf(handle);
    if (!window.ExtentsKnown) {
        if (window.Withdrawn) {
            RequestFrameExtents(window);
        } else {
            ReadFrameExtents(window);
        }
    }
    return OuterSize(window);
}

// NOTE: the frame's size is known before the window is mapped only where
// the window manager answers _NET_REQUEST_FRAME_EXTENTS in time; fluxbox
// does not, and sets _NET_FRAME_EXTENTS once it manages the window. Then
// the caller has placed a frame of the client's size, and CenterGravity
// has the manager keep that rectangle's centre for the real frame's, so
// that the frame is centred as meant to within half a pixel (Recenter
// takes that half), without showing in a wrong place first (fluxbox,
// mutter, kwin_x11 and xfwm4 centre so). Where the size is known, NorthWestGravity puts the frame's
// corner on the one given: openbox, which answers, offsets a
// CenterGravity frame by half the difference of its top and bottom edges
// instead of centring it. Without a window manager the server ignores the
// gravity and the window goes where it is asked.
void X11Platform::MoveFrame(X11Window& window, Point corner) {
    int gravity = window.FrameReported ? NorthWestGravity : CenterGravity;
    if (gravity != window.Gravity) {
        window.Gravity = gravity;
        SetSizeHints(window);
    }
    window.Corner = corner;
    if (window.MappedOnce) {
        AskToPlace(window);
        XMoveWindow(display_, window.Xid, corner.X, corner.Y);
    }
}

// NOTE: CenterGravity keeps the centre of a frame of the client's size,
// which lies half a pixel off the form's integer centre when the real frame
// and the client differ in height (or width) by an odd number; fluxbox then
// puts the frame a pixel lower than the form would (306, not 305, for a
// 157 px frame on 768). Once the frame is known, however late that is, a
// window that was placed in the centre goes, with one move, where the real
// frame is centred: at most a pixel away; unless someone else has moved
// it in the meantime (NotePlace), whose place it keeps.
void X11Platform::Recenter(X11Window& window) {
    window.Centered = false;
    if (window.Withdrawn || window.Maximized || window.MovedByOthers) {
        return;
    }
    Rect primary = Monitors(display_, root_).front();
    Point offset = CenterOffset(SizeOf(primary), OuterSize(window));
    MoveFrame(window, {primary.Left + offset.X, primary.Top + offset.Y});
}

// NOTE: a real ConfigureNotify of a reparented window gives its place in
// the frame, which a move of the frame leaves as it is; the manager reports
// such a move with a synthetic one, in root coordinates (ICCCM 4.1.5).
// Events that the server sent before it carried out the last request that
// places the window answer an older one. The first report after that
// request is the manager's answer to it, wherever it put the window; a
// later one elsewhere is a move that another client made (the user through
// the manager, a pager).
void X11Platform::NotePlace(X11Window& window, const XConfigureEvent& event) {
    if ((event.send_event == False && window.Reparented) || event.serial < window.AskedSerial) {
        return;
    }
    Point place{event.x, event.y};
    if (!std::exchange(window.AnswerPending, false) && window.PlaceReported &&
        place != window.Reported) {
        window.MovedByOthers = true;
    }
    window.Reported = place;
    window.PlaceReported = true;
}

// The root's structure events and RandR's screen changes: the monitors are
// read again, and only a change of them brings windows back.
void X11Platform::MonitorsMayHaveChanged(const XEvent& event) {
    bool screenChange = randrEvents_ >= 0 && event.type == randrEvents_ + RRScreenChangeNotify;
    if (screenChange) {
        // Keeps Xlib's idea of the screen's size up to date.
        XRRUpdateConfiguration(const_cast<XEvent*>(&event));
    }
    if (!screenChange && event.type != ConfigureNotify) {
        return;
    }
    std::vector<Rect> monitors = Monitors(display_, root_);
    if (monitors == monitors_) {
        return;
    }
    monitors_ = std::move(monitors);
    for (auto& [handle, window] : windows_) {
        BringBack(*window);
    }
}

// As Windows does with a window left off every display: once the monitors
// have changed, a shown window of which less than half of the frame lies on
// any one monitor is centred on the primary again, as when it first
// appeared. One that still lies at least half on a monitor stays where the
// user put it, and nothing moves a window while the monitors stay as they
// are, however far off screen the user dragged it.
void X11Platform::BringBack(X11Window& window) {
    if (window.Withdrawn || window.Maximized || window.Manager.Maximized ||
        window.Manager.Fullscreen) {
        return;
    }
    Size outer = OuterSize(window);
    Point corner = FrameCorner(window);
    Rect frame{corner.X, corner.Y, corner.X + outer.Width, corner.Y + outer.Height};
    long most = 0;
    for (const Rect& monitor : monitors_) {
        most = std::max(most, OverlapArea(frame, monitor));
    }
    if (2 * most >= long{outer.Width} * outer.Height) {
        return;
    }
    const Rect& primary = monitors_.front();
    Point offset = CenterOffset(SizeOf(primary), outer);
    window.MovedByOthers = false;
    MoveFrame(window, {primary.Left + offset.X, primary.Top + offset.Y});
}

// Where the frame's corner is: the place last asked for while the answer is
// still to come (the manager may not have carried it out yet), else where
// the server has the client, less the frame's left and top.
Point X11Platform::FrameCorner(const X11Window& window) {
    if (window.AnswerPending) {
        return window.Corner;
    }
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window.Xid, root_, 0, 0, &x, &y, &child);
    return {x - static_cast<int>(window.Frame.Left), y - static_cast<int>(window.Frame.Top)};
}

} // namespace platform::x11
