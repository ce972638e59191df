// The client size the program sets, and keeping a window of fixed size at it
// against the window manager.

#include "platform/x11/x11_platform.h"

#include <algorithm>

namespace platform::x11 {

namespace {

// Requests for a fixed size that a window manager may refuse in a row.
constexpr int kSizeRefusals = 3;

} // namespace

void X11Platform::SetClientSize(WindowHandle handle, Size client) {
    X11Window* window = &WindowOf(handle);
    Size size{std::max(1, client.Width), std::max(1, client.Height)};
    if (size == window->Client && size == window->Asked) {
        return;
    }
    window->Client = size;
    window->SizeRefusals = 0;
    // The fixed-size hints move first, or the window manager would refuse
    // the new size.
    if (size != window->Asked) {
        window->Asked = size;
        SetSizeHints(*window);
    }
    if (window->MappedOnce) {
        ResizeClient(*window, size);
    }
}

void X11Platform::ResizeClient(X11Window& window, Size size) {
    AskToPlace(window);
    XResizeWindow(display_, window.Xid, static_cast<unsigned>(size.Width),
                  static_cast<unsigned>(size.Height));
}

// NOTE: fluxbox maximises a window of fixed size on its Alt+F10 or when a
// pager asks, and resizes it on a pager's _NET_MOVERESIZE_WINDOW, although
// neither action is among those it allows the window. A window of fixed
// size asks for its own size back, and for the maximised state to go, once
// for each change of the manager's. A manager that insists (a tiling one, a
// window rule) answers each request with its own size again; after a few
// such answers in a row the window keeps the manager's size. The sizes on
// the way are reported as they come, so that the centre follows the window
// as it is; each change of size exposes the whole window (CreateXWindow).
void X11Platform::KeepFixedSize(X11Window& window, Size size) {
    if (window.Sizeable || window.Maximized) {
        return;
    }
    if (size == window.Asked) {
        window.SizeRefusals = 0;
        return;
    }
    UndoManagerStates(window);
    if (window.Manager.Maximized || window.Manager.Fullscreen ||
        window.SizeRefusals >= kSizeRefusals) {
        return;
    }
    ++window.SizeRefusals;
    ResizeClient(window, window.Asked);
}

// Called on each change of _NET_WM_STATE and on each size not asked for:
// only a maximised or fullscreen state that was not there at the last
// reading is undone, with one request, which counts among the refusals.
// NOTE: a key binding or a pager makes a window fullscreen through the
// manager (i3, kwin_wayland, weston grant it to a window of fixed size).
void X11Platform::UndoManagerStates(X11Window& window) {
    if (window.Sizeable || window.Maximized) {
        return;
    }
    ManagerStates states = ReadManagerStates(window);
    bool maximized = states.Maximized && !window.Manager.Maximized;
    bool fullscreen = states.Fullscreen && !window.Manager.Fullscreen;
    window.Manager = states;
    if (maximized && window.SizeRefusals < kSizeRefusals) {
        ++window.SizeRefusals;
        ChangeNetWmState(window, false, atoms_.NetWmStateMaximizedVert,
                         atoms_.NetWmStateMaximizedHorz);
    }
    if (fullscreen && window.SizeRefusals < kSizeRefusals) {
        ++window.SizeRefusals;
        if (window.Reparented && !window.PlaceReported) {
            ShowAgainAtCorner(window);
            return;
        }
        ChangeNetWmState(window, false, atoms_.NetWmStateFullscreen, 0);
    }
}

// NOTE: weston (10) reports no place of a window that it framed (no
// synthetic ConfigureNotify) and takes no move of one that is mapped; when a
// window leaves the fullscreen state, it puts the corner of the frame's
// shadow where the frame's corner was (32,32 up and left, each time). A
// window of fixed size that such a manager makes fullscreen is shown again
// where the program last placed it, as at its first map, with its own
// size: weston forgets the state with the window it destroys. A move by
// the user goes unseen there, so the window comes back to the program's
// place.
void X11Platform::ShowAgainAtCorner(X11Window& window) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window.Xid, &root, &parent, &children, &count) == 0) {
        return;
    }
    if (children != nullptr) {
        XFree(children);
    }
    // The program hears of the size when the new window's is reported.
    Size shown = window.Client;
    window.Client = window.Asked;
    Recreate(window, parent != root_ ? parent : 0);
    window.Client = shown;
    window.Withdrawn = true;
    window.Reparented = false;
    window.Manager = {};
    Map(window, NormalState, false);
}

} // namespace platform::x11
