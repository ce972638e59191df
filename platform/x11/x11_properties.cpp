#include "platform/x11/x11_properties.h"

#include <algorithm>
#include <cstring>

namespace platform::x11 {

std::optional<Property> ReadProperty(Display* display, ::Window window, Atom property,
                                     long maxItems, Atom type) {
    Property read;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &read.Type,
                           &read.Format, &read.Count, &after, &data) != Success) {
        return std::nullopt;
    }
    // Xlib hands a format-32 property over as longs behind a byte pointer;
    // they are copied out, since a byte pointer promises no alignment.
    // An empty property (sway's _NET_WM_STATE) comes without data.
    if (read.Format == 32 && read.Count > 0 && data != nullptr) {
        read.Items.resize(read.Count);
        std::memcpy(read.Items.data(), data, read.Count * sizeof(unsigned long));
    }
    XFree(data);
    return read;
}

void SendToManager(Display* display, ::Window root, ::Window window, Atom type,
                   std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), event.xclient.data.l);
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace platform::x11
