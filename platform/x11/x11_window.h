#pragma once

#include "platform/Platform.h"
#include "platform/x11/x11_dc.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::x11 {

// The handle of a window that has an X resource is its XID, so that other
// clients (and the tests) see the same number. XIDs use at most 29 bits; the
// message windows, which have none, are numbered above them.
inline constexpr WindowHandle kFirstMessageWindow = WindowHandle{1} << 30;

struct FrameExtents {
    long Left = 0;
    long Right = 0;
    long Top = 0;
    long Bottom = 0;
};

struct RegionDeleter {
    void operator()(_XRegion* region) const { XDestroyRegion(region); }
};
using RegionPtr = std::unique_ptr<_XRegion, RegionDeleter>;

// The states of _NET_WM_STATE that a window of fixed size does not take
// unless the program asks.
struct ManagerStates {
    bool Maximized = false;
    bool Fullscreen = false;
};

// What the backend keeps of one window.
struct X11Window {
    ::Window Xid = 0;
    WindowHandler* Handler = nullptr;
    WindowHandle Owner = 0;
    std::string Caption;
    Size Client;
    Size Asked; // the client size the program set, which the hints fix
    bool Sizeable = true;
    bool Maximized = false; // asked to open or be maximised
    bool TopMost = false;
    bool Dialog = false;
    // As WS_VISIBLE: shown, also while minimised.
    bool Visible = false;
    bool Enabled = true;
    bool Withdrawn = true;      // hidden, or never shown
    bool MappedOnce = false;    // shown at least once
    // As the server and the manager last reported: a minimised window is
    // unmapped after it was mapped, or (by a manager that keeps it mapped,
    // or one that starts it minimised) Iconic in WM_STATE.
    bool Mapped = false;
    bool MapReported = false;
    bool Iconic = false;
    bool SizeReported = false;  // its first size after showing went out
    bool ExtentsKnown = false;  // Frame holds what there is to know
    bool FrameReported = false; // by the window manager's _NET_FRAME_EXTENTS
    bool ExtentsAsked = false;  // _NET_REQUEST_FRAME_EXTENTS went out for it
    // Placed in the primary monitor's centre by a frame of the client's size,
    // to be centred again by the real frame once it is known.
    bool Centered = false;
    // The corner last asked for, in root coordinates, and where the X window
    // was created: until the first map a place or size goes into the window
    // only when it is shown.
    Point Corner;
    Point CreatedAt;
    Size CreatedSize;
    // What the window manager reports of the window's place, to tell its
    // answers to the backend's requests from moves that others made.
    bool Reparented = false;       // into a frame of the window manager's
    unsigned long AskedSerial = 0; // of the last request that places the window
    bool AnswerPending = false;    // no place reported since that request
    bool PlaceReported = false;
    Point Reported;             // in root coordinates
    bool MovedByOthers = false; // since the program last placed it
    ManagerStates Manager;      // _NET_WM_STATE as last read
    int SizeRefusals = 0;       // requests for the asked size in a row
    FrameExtents Frame;
    int Gravity = NorthWestGravity; // of WM_NORMAL_HINTS
    unsigned long MotifFunctions = 0;
    unsigned long MotifDecorations = 0;
    // What the X window is created with, again if it is created anew.
    Atom Type = 0; // _NET_WM_WINDOW_TYPE
    ::Window TransientFor = 0;
    unsigned long Background = 0;
    long EventMask = 0;
    RegionPtr Damage; // exposed area that awaits its Paint
    std::unique_ptr<X11DeviceContext> Dc;
};

} // namespace platform::x11
