#pragma once

#include "platform/Platform.h"

#include <X11/Xlib.h>
#include <vector>

namespace platform::x11 {

// The monitors of the screen in the root window's coordinates, the primary
// first: RandR 1.5's monitors (the one marked primary, else the first),
// else Xinerama's heads, else the root window itself. Never empty.
std::vector<Rect> Monitors(Display* display, ::Window root);

// The monitor that holds the point, else the primary.
Rect MonitorAt(const std::vector<Rect>& monitors, Point point);

} // namespace platform::x11
