#pragma once

#include "tests/xclient/XTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace xclient {

// A window property as the server holds it.
struct Property {
    XAtom Type = 0;
    int Format = 0;
    std::vector<unsigned char> Bytes;
    unsigned long Count = 0;
};

XAtom Intern(XDisplay* display, const char* name);
std::string AtomName(XDisplay* display, XAtom atom);

std::optional<Property> ReadProperty(XDisplay* display, XWindow window, XAtom name);
// The items of a 32-bit property, as Xlib hands them out: longs, sign-extended.
// Zeros for any other format.
std::vector<long> Longs(const Property& property);
// An 8-bit property as it stands; empty for any other.
std::string Text(const std::optional<Property>& property);
// _NET_WM_NAME, or WM_NAME where that is missing.
std::string WindowName(XDisplay* display, XWindow window);

} // namespace xclient
