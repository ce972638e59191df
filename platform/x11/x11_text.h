#pragma once

#include "platform/Platform.h"
#include "platform/x11/x11_fonts.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

// A text on an opaque background as a window drew it: the font, the text
// and both colours.
struct OpaqueText {
    X11Font* Font = nullptr;
    std::string_view Text;
    XftColor Color{};
    unsigned long Background = 0;
};

// The pixels of the opaque texts that a window drew lately, learnt from
// the server itself: it fills the text's cell with the background and
// draws the glyphs over it once, into a pixmap of the window's depth, and
// its pixels come back. The cell is the same on the window at every
// place, since the fill covers whatever was under it; a tick then sends
// each numeral as one image, which the server copies at a fraction of
// what compositing its glyphs costs, and the pixels stay the server's own.
class X11TextImages {
public:
    X11TextImages(Display* display, X11Fonts& fonts);
    ~X11TextImages();
    X11TextImages(const X11TextImages&) = delete;
    X11TextImages& operator=(const X11TextImages&) = delete;

    // The cell's pixels, cell.Width x cell.Height; null when a glyph's ink
    // leaves the cell (its pixels there would depend on what is under
    // them) or the server could not draw it: the caller draws the text.
    XImage* Get(const OpaqueText& text, Size cell);

private:
    struct Entry {
        const X11Font* Font;
        std::string Text;
        XRenderColor Color;
        unsigned long Pixel;
        unsigned long Background;
        XImage* Image; // null when the text is drawn otherwise
    };

    XImage* Learn(const OpaqueText& text, Size cell);
    bool InkInside(const OpaqueText& text, Size cell);

    Display* display_;
    X11Fonts& fonts_;
    // The twelve numerals and a label, and a few that a change of the font
    // leaves behind. A tick asks for them in the order of the one before,
    // so the search starts after the last one found; the oldest makes room.
    std::vector<Entry> entries_;
    std::size_t last_ = 0;
    std::size_t oldest_ = 0;
};

} // namespace platform::x11
