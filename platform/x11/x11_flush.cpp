#include "platform/x11/x11_flush.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>
#include <cstdint>

namespace platform::x11 {

// _XSend is the part of XFlush that writes; Xlib's extensions call it in
// the same way, with the display locked.
bool FlushRequests(Display* display) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    std::uint64_t read = xcb_total_read(connection);
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
    return xcb_total_read(connection) != read;
}

} // namespace platform::x11
