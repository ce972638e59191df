#pragma once

#include "platform/Platform.h"
#include "platform/x11/x11_fonts.h"
#include "platform/x11/x11_known_fill.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <optional>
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

// A picture to send in place of a text: its top left-hand corner lies
// Left and Top from the text's origin (the cell's top left-hand corner).
struct TextPicture {
    XImage* Image = nullptr;
    int Left = 0;
    int Top = 0;
};

// The pixels of the opaque texts that a window drew lately, learnt from
// the server itself: it fills the text's cell with the background and
// draws the glyphs over it once, into a pixmap of the window's depth, and
// its pixels come back. The cell is the same on the window at every
// place, since the fill covers whatever was under it; a tick then sends
// each numeral as one image, which the server copies at a fraction of
// what compositing its glyphs costs, and the pixels stay the server's own.
// A glyph's ink that leaves the cell is blended with what is under it
// there: such a text has a picture only where the window is known to hold
// one pixel under that ink, learnt over that pixel.
class X11TextImages {
public:
    X11TextImages(Display* display, X11Fonts& fonts);
    ~X11TextImages();
    X11TextImages(const X11TextImages&) = delete;
    X11TextImages& operator=(const X11TextImages&) = delete;

    // The picture of the text drawn with its cell's top left-hand corner
    // at (x, y); no image when its ink leaves the cell over pixels that
    // the window is not known to hold, or the server could not draw it:
    // the caller draws the text.
    TextPicture Get(const OpaqueText& text, Size cell, int x, int y, const X11KnownFill& window);

private:
    struct Entry {
        const X11Font* Font;
        std::string Text;
        XRenderColor Color;
        unsigned long Pixel;
        unsigned long Background;
        Size Cell;
        // The cell and the ink, from the cell's top left-hand corner.
        int Left;
        int Top;
        int Width;
        int Height;
        XImage* Image; // the picture; null when none is learnt
        // The pixel that the ink outside the cell was learnt over.
        std::optional<unsigned long> Under;
        bool Refused; // the server could not draw it
    };

    Entry& Find(const OpaqueText& text, Size cell);
    void MeasureInk(Entry& entry) const;
    std::optional<unsigned long> UnderInk(const Entry& entry, int x, int y,
                                          const X11KnownFill& window) const;
    XImage* Learn(const OpaqueText& text, const Entry& entry, unsigned long under);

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
