/*
 * Turns a Message into an X client event and sends it by the route that ToClient picks.
 */
#include "Message.h"

#include "Property.h"

#include <X11/Xlib.h>
#include <algorithm>

namespace xclient {

void Send(XDisplay* display, XWindow window, const Message& message) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message.Type;
    // With format 32 Xlib reads data.l, longs even where they have 64 bits.
    event.xclient.format = 32;
    std::copy(message.Data.begin(), message.Data.end(), event.xclient.data.l);
    // An empty mask addresses the window's creator; the root's masks reach the window manager.
    if (message.ToClient)
        XSendEvent(display, window, False, NoEventMask, &event);
    else
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

Message DeleteWindow(XDisplay* display) {
    return {Intern(display, "WM_PROTOCOLS"),
            {static_cast<long>(Intern(display, "WM_DELETE_WINDOW")), CurrentTime},
            true};
}

} // namespace xclient
