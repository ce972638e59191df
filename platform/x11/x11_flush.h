#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Writes the requests that Xlib holds, and only that: XFlush also reads the
// connection for events, which costs the loop a read of an empty socket on
// every tick. True when the connection read something on the way (libxcb
// reads while it waits to write); those events wait inside libxcb, where a
// poll of the socket no longer sees them.
bool FlushRequests(Display* display);

} // namespace platform::x11
