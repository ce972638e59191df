/*
 * Reads window properties and atoms from the X server into values that own their memory.
 * ReadProperty copies the raw bytes and frees Xlib's buffer; Longs and Text then interpret the
 * copy by its format, and WindowName joins these steps to find a title.
 */
#include "Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstring>

namespace xclient {

// False makes the server create an atom that does not exist yet.
XAtom Intern(XDisplay* display, const char* name) { return XInternAtom(display, name, False); }

std::string AtomName(XDisplay* display, XAtom atom) {
    char* name = XGetAtomName(display, atom);
    std::string result = name ? name : "?";
    if (name)
        XFree(name);
    return result;
}

std::optional<Property> ReadProperty(XDisplay* display, XWindow window, XAtom name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with type None. The length limit counts 32-bit
    // units, so 1 << 20 allows 4 MiB.
    if (XGetWindowProperty(display, window, name, 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success ||
        type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // Xlib hands out 32-bit items as longs.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    // Where long has 8 bytes, two items of format 32 take 16 bytes here, not 8.
    Property property{type, format, std::vector<unsigned char>(data, data + count * itemSize),
                      count};
    XFree(data);
    return property;
}

std::vector<long> Longs(const Property& property) {
    std::vector<long> values(property.Count);
    // The bytes promise no alignment for longs.
    if (property.Format == 32)
        std::memcpy(values.data(), property.Bytes.data(), property.Count * sizeof(long));
    return values;
}

std::string Text(const std::optional<Property>& property) {
    if (!property || property->Format != 8)
        return "";
    return std::string(property->Bytes.begin(), property->Bytes.end());
}

std::string WindowName(XDisplay* display, XWindow window) {
    const std::string netName =
        Text(ReadProperty(display, window, Intern(display, "_NET_WM_NAME")));
    // An empty _NET_WM_NAME, or one that is not 8-bit, falls back too.
    return netName.empty() ? Text(ReadProperty(display, window, XA_WM_NAME)) : netName;
}

} // namespace xclient
