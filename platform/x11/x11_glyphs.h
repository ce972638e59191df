#pragma once

#include <X11/Xft/Xft.h>
#include <X11/extensions/Xrender.h>
#include <array>
#include <string_view>

namespace platform::x11 {

// A font's ASCII glyphs in a glyph set of our own, each the coverage that
// Xft renders for it, read back once from an alpha pixmap. The server then
// composites a text of them straight onto the window, without the mask
// picture that it makes, clears and composites again for each of Xft's
// texts. Where no two glyphs of a text overlap, that mask holds each
// glyph's coverage as it is, so both ways give the same pixels; a text whose
// glyphs overlap, or a font that Xft renders in colour (subpixel order),
// goes through Xft.
class X11GlyphSet {
public:
    X11GlyphSet(Display* display, XftFont* font);
    ~X11GlyphSet();
    X11GlyphSet(const X11GlyphSet&) = delete;
    X11GlyphSet& operator=(const X11GlyphSet&) = delete;

    // Draws the ASCII text with its baseline at y, its glyphs as Xft found
    // them; false, having drawn nothing, when Xft is to draw it.
    bool Draw(XftDraw* draw, const XftColor& color, int x, int y, std::string_view text,
              const FT_UInt* glyphs);

private:
    static constexpr std::size_t kAscii = 128;
    enum class State : unsigned char { Unknown, Learnt, Refused };

    bool Known(unsigned char c, FT_UInt glyph);
    bool Learn(unsigned char c, FT_UInt glyph);
    bool Overlap(int x, int y, std::string_view text) const;

    Display* display_;
    XftFont* font_;
    GlyphSet set_ = 0;
    std::array<State, kAscii> state_{};
    std::array<XGlyphInfo, kAscii> info_{};
};

} // namespace platform::x11
