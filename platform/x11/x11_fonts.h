#pragma once

#include "platform/Platform.h"

#include <X11/Xft/Xft.h>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::x11 {

// An opened font, with the glyph and the advance of each ASCII character
// that it has met: measuring and drawing short ASCII texts, such as the
// numerals of every tick, then asks Xft only to draw the glyphs.
struct X11Font {
    X11Font() { Advances.fill(kUnknown); }

    static constexpr std::size_t kAscii = 128;
    static constexpr int kUnknown = -1;
    FontDesc Desc;
    XftFont* Xft = nullptr; // null only when fontconfig finds no font at all
    std::array<FT_UInt, kAscii> Glyphs{};
    std::array<int, kAscii> Advances{}; // kUnknown until met
};

// The fonts of the program, opened through fontconfig and Xft once per
// logical font and kept until the display closes.
class X11Fonts {
public:
    X11Fonts(Display* display, int screen);
    ~X11Fonts();
    X11Fonts(const X11Fonts&) = delete;
    X11Fonts& operator=(const X11Fonts&) = delete;

    X11Font& Get(const FontDesc& desc);
    // The advance width and the cell height (ascent + descent).
    Size TextExtent(X11Font& font, std::string_view text);
    // Draws text with its baseline at y.
    void Draw(XftDraw* draw, const XftColor& color, X11Font& font, int x, int y,
              std::string_view text);

private:
    XftFont* Open(const FontDesc& desc, double pixelSize);
    XftFont* OpenForHeight(const FontDesc& desc);
    // The advance of an ASCII character, and its glyph in font.Glyphs.
    int Advance(X11Font& font, unsigned char c) {
        int advance = font.Advances[c];
        return advance != X11Font::kUnknown ? advance : Learn(font, c);
    }
    int Learn(X11Font& font, unsigned char c);

    Display* display_;
    int screen_;
    std::vector<std::unique_ptr<X11Font>> fonts_;
};

} // namespace platform::x11
