#pragma once

#include "tests/xclient/XTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace xclient {

struct Rgb {
    int R = 0;
    int G = 0;
    int B = 0;
    bool operator==(const Rgb&) const = default;
};

// Pixels read from the server or from a PPM file, row by row.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;
    const Rgb& At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

// An area of a window, or of the root for the screen; none when the server
// refuses to read it (the window is unmapped, or partly off the screen).
std::optional<Picture> Capture(XDisplay* display, XWindow drawable, int left, int top, int width,
                               int height);
// The whole window, when it is viewable.
std::optional<Picture> CaptureWindow(XDisplay* display, XWindow window);
// The window's client area as the screen shows it, whatever lies over it
// included, cut to the screen; when it is viewable and on the screen.
std::optional<Picture> CaptureOnScreen(XDisplay* display, XWindow window);

// A binary 8-bit PPM (P6). Each returns an empty string on success, else
// what went wrong.
std::string WritePpm(const Picture& picture, const std::string& path);
std::string ReadPpm(const std::string& path, Picture& picture);

} // namespace xclient
