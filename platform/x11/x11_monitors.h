#pragma once

#include "platform/Platform.h"

#include <X11/Xlib.h>
#include <vector>

namespace platform::x11 {

// The monitors of the screen in the root window's coordinates, the primary
// first: RandR 1.5's monitors (the one marked primary, else the first),
// else Xinerama's heads, else the root window itself, each clipped to the
// root. Never empty.
std::vector<Rect> Monitors(Display* display, ::Window root);

// Asks the server for the events that say the monitors may have changed,
// and returns RandR's first event number, or -1 without RandR.
int WatchMonitors(Display* display, ::Window root);

// The area that two rectangles share, in pixels.
long OverlapArea(const Rect& a, const Rect& b);

// The monitor that holds the point, else the primary.
Rect MonitorAt(const std::vector<Rect>& monitors, Point point);

} // namespace platform::x11
