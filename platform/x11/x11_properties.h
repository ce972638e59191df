#pragma once

// Reading a window's property and asking the window manager for a change:
// the two exchanges of ICCCM and EWMH that every reader and request shares.

#include <X11/Xlib.h>
#include <initializer_list>
#include <optional>
#include <vector>

namespace platform::x11 {

// A property as the server reports it. Items holds the values of a format-32
// property; other formats report their type and count only.
struct Property {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0;
    std::vector<unsigned long> Items;
};

// Up to maxItems 32-bit units of the property, of the type asked for
// (another type reports itself with no items). None when the request fails.
std::optional<Property> ReadProperty(Display* display, ::Window window, Atom property,
                                     long maxItems, Atom type);

// A client message of format 32 about the window, sent to the window manager
// through the root window as EWMH asks; the data items not given are 0.
void SendToManager(Display* display, ::Window root, ::Window window, Atom type,
                   std::initializer_list<long> data);

} // namespace platform::x11
