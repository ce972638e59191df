#pragma once

#include "tests/xclient/XTypes.h"

#include <array>

namespace xclient {

// A client message about a window: to the root, as a pager or a taskbar
// asks the window manager, or to the window itself, as the manager asks
// its client.
struct Message {
    XAtom Type = 0;
    std::array<long, 5> Data{};
    bool ToClient = false;
};

// Sends it; the caller flushes.
void Send(XDisplay* display, XWindow window, const Message& message);
// What a window manager sends when the user clicks the close button:
// WM_PROTOCOLS, WM_DELETE_WINDOW.
Message DeleteWindow(XDisplay* display);

} // namespace xclient
