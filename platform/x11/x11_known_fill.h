#pragma once

#include <X11/Xlib.h>
#include <optional>
#include <vector>

namespace platform::x11 {

// What a window holds where a drawing is about to fall: the pixels that
// its last solid fill painted in one pixel value, less every box drawn over
// since. A text whose ink leaves its cell can then go as the server's own
// picture of the cell and of that ink over this pixel, in place of its
// glyphs composited again on every tick (the "4" on the dial).
class X11KnownFill {
public:
    // The fill's rectangles, none overlapping another.
    void Set(const std::vector<XRectangle>& rects, unsigned long pixel);
    void Set(int x, int y, int width, int height, unsigned long pixel);
    // A drawing whose pixels the caller cannot bound: nothing is known.
    void Forget();
    // A drawing that may have changed the pixels in this box.
    void Touch(int x, int y, int width, int height);

    // The pixel that every pixel of the box holds: the fill painted all of
    // them and no box drawn since meets it. None for an empty box.
    std::optional<unsigned long> Under(int x, int y, int width, int height) const;

private:
    // None when nothing is known.
    std::vector<XRectangle> rects_;
    unsigned long pixel_ = 0;
    // A tick draws a dozen texts and three hands over the dial.
    std::vector<XRectangle> touched_;
};

} // namespace platform::x11
