/*
 * Asks the server for a client's resources by type and sums them into a fixed set of kinds. Open
 * must succeed first: it connects and interns the type names as atoms, which Count then matches,
 * through KindOf, with the types in the server's reply.
 */
#include "XResourceProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace soak {

namespace {

// The names under which the server reports its resource types.
constexpr std::array<const char*, kXResourceKinds> kTypeNames = {
    "WINDOW", "PIXMAP", "GC", "FONT", "PICTURE", "GLYPHSET", "COLORMAP", "CURSOR", nullptr};

// In the order of XResourceKind, as is kTypeNames, since the enum's value indexes both.
constexpr std::array<const char*, kXResourceKinds> kColumnNames = {
    "windows", "pixmaps", "GCs", "fonts", "pictures", "glyphsets", "colormaps", "cursors", "other"};

} // namespace

// cppcheck-suppress CastIntegerToAddressAtReturn ; the table holds pointers, not integers
const char* NameOf(XResourceKind kind) { return kColumnNames[static_cast<std::size_t>(kind)]; }

XResourceProbe::~XResourceProbe() {
    // Open can fail after it has connected, so the connection is closed here in that case too.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::string XResourceProbe::Open() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        return "cannot open the X display";
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XResQueryExtension(display_, &event, &error) ||
        !XResQueryVersion(display_, &major, &minor)) {
        return "the X server has no X-Resource extension";
    }
    for (std::size_t i = 0; i < kXResourceKinds; ++i) {
        // False creates a name that the server does not know yet, so a type that first appears
        // later still matches.
        atoms_[i] = kTypeNames[i] != nullptr ? XInternAtom(display_, kTypeNames[i], False) : None;
    }
    return {};
}

// On false the counts are not usable: the kinds may be filled in when only the pixmap query
// failed.
bool XResourceProbe::Count(unsigned long xid, XResourceCounts& counts) {
    counts = {};
    int types = 0;
    XResType* list = nullptr;
    // These calls return a true Status on success, as Xlib's do, not Success.
    if (!XResQueryClientResources(display_, xid, &types, &list)) {
        return false;
    }
    for (int i = 0; i < types; ++i) {
        // Adds, because several types can share Other: two unlisted ones with 3 and 2 resources
        // make 5.
        counts.ByKind[static_cast<std::size_t>(KindOf(list[i].resource_type))] += list[i].count;
    }
    XFree(list);
    return XResQueryClientPixmapBytes(display_, xid, &counts.PixmapBytes) != 0;
}

XResourceKind XResourceProbe::KindOf(unsigned long type) const {
    // Stops short of Other, the last kind, which has no atom.
    for (std::size_t i = 0; i + 1 < kXResourceKinds; ++i) {
        if (atoms_[i] == type) {
            return static_cast<XResourceKind>(i);
        }
    }
    return XResourceKind::Other;
}

} // namespace soak
