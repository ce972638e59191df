#include "platform/x11/x11_colors.h"

#include <algorithm>

namespace platform::x11 {

namespace {

unsigned short Channel(ColorRef color, int shift) {
    return static_cast<unsigned short>(((color >> shift) & 0xFF) * 0x101);
}

} // namespace

X11Colors::X11Colors(Display* display, int screen)
    : display_(display), visual_(DefaultVisual(display, screen)),
      colormap_(DefaultColormap(display, screen)) {
    black_.pixel = BlackPixel(display, screen);
    black_.color = XRenderColor{0, 0, 0, 0xFFFF};
}

X11Colors::~X11Colors() {
    for (auto& [color, xft] : colors_) {
        XftColorFree(display_, visual_, colormap_, &xft);
    }
}

const XftColor& X11Colors::Get(ColorRef color) {
    color &= 0xFFFFFF;
    // A program has a handful of colours: a look along them is quicker
    // than hashing.
    auto it = std::find_if(colors_.begin(), colors_.end(),
                           [color](const auto& entry) { return entry.first == color; });
    if (it != colors_.end()) {
        return it->second;
    }
    XRenderColor value{Channel(color, 0), Channel(color, 8), Channel(color, 16), 0xFFFF};
    XftColor xft{};
    if (!XftColorAllocValue(display_, visual_, colormap_, &value, &xft)) {
        // A full colormap: black is better than a failed drawing.
        return black_;
    }
    return colors_.emplace_back(color, xft).second;
}

} // namespace platform::x11
