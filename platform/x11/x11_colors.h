#pragma once

#include "platform/Platform.h"

#include <X11/Xft/Xft.h>
#include <utility>
#include <vector>

namespace platform::x11 {

// Turns 0x00BBGGRR colours into pixels of the default visual. On TrueColor
// this is arithmetic; on other visuals each colour takes one colormap cell,
// which is why the results are kept.
class X11Colors {
public:
    X11Colors(Display* display, int screen);
    ~X11Colors();
    X11Colors(const X11Colors&) = delete;
    X11Colors& operator=(const X11Colors&) = delete;

    // The reference holds until the next call.
    const XftColor& Get(ColorRef color);

private:
    Display* display_;
    Visual* visual_;
    Colormap colormap_;
    XftColor black_{};
    std::vector<std::pair<ColorRef, XftColor>> colors_;
};

} // namespace platform::x11
