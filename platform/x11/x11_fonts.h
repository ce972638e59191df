#pragma once

#include "platform/Platform.h"

#include <X11/Xft/Xft.h>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::x11 {

// The fonts of the program, opened through fontconfig and Xft once per
// logical font and kept until the display closes.
class X11Fonts {
public:
    X11Fonts(Display* display, int screen);
    ~X11Fonts();
    X11Fonts(const X11Fonts&) = delete;
    X11Fonts& operator=(const X11Fonts&) = delete;

    // Null only when fontconfig finds no font at all.
    XftFont* Get(const FontDesc& desc);
    // The advance width and the cell height (ascent + descent).
    Size TextExtent(XftFont* font, std::string_view text);

private:
    XftFont* Open(const FontDesc& desc, double pixelSize);
    XftFont* OpenForHeight(const FontDesc& desc);

    Display* display_;
    int screen_;
    std::vector<std::pair<FontDesc, XftFont*>> fonts_;
};

} // namespace platform::x11
