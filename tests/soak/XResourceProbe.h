#pragma once

// Counts the resources that another client holds on the X server, through
// the X-Resource extension, over a connection of its own. Xlib stays out of
// this header: its macros (None, Screen) clash with names above the platform.

#include "tests/xclient/XTypes.h"

#include <array>
#include <cstddef>
#include <string>

namespace soak {

// The resource kinds that a drawing client creates, and one for the rest.
enum class XResourceKind { Window, Pixmap, Gc, Font, Picture, GlyphSet, Colormap, Cursor, Other };
inline constexpr std::size_t kXResourceKinds = 9;

const char* NameOf(XResourceKind kind);

struct XResourceCounts {
    std::array<long, kXResourceKinds> ByKind{};
    unsigned long PixmapBytes = 0;
};

class XResourceProbe {
public:
    XResourceProbe() = default;
    ~XResourceProbe();
    XResourceProbe(const XResourceProbe&) = delete;
    XResourceProbe& operator=(const XResourceProbe&) = delete;

    // Empty on success, else why the extension cannot be used.
    std::string Open();
    // The resources of the client that created the resource xid. Makes no
    // allocation that outlives the call.
    bool Count(unsigned long xid, XResourceCounts& counts);

private:
    XResourceKind KindOf(unsigned long type) const;

    XDisplay* display_ = nullptr;
    std::array<unsigned long, kXResourceKinds> atoms_{};
};

} // namespace soak
