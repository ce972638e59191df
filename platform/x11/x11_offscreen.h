#pragma once

#include <X11/Xlib.h>
#include <functional>

namespace platform::x11 {

// The server's own pixels for a drawing that the backend then sends in a
// cheaper form: a pixmap of the screen's depth, filled with background,
// is handed to draw with a GC of its own (graphics exposures off); its
// pixels come back, and the pixmap goes. Null when draw fails or the
// server gives no image.
XImage* DrawAndRead(Display* display, unsigned width, unsigned height, unsigned long background,
                    const std::function<bool(Pixmap, GC)>& draw);

} // namespace platform::x11
