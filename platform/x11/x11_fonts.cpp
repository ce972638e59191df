#include "platform/x11/x11_fonts.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::x11 {

namespace {

// Height 0 asks for the default size; this is that of the dialog font.
constexpr double kDefaultPixelSize = 11;

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// NOTE: "MS Sans Serif" is a Windows bitmap font that no Linux system has.
// Liberation Sans takes its place: at a pixel size of 11 its cell is 13
// pixels high (ascent 10, descent 3), as that of MS Sans Serif is at Height
// -11, so forms laid out for it keep their size. DejaVu Sans, fontconfig's
// usual default, measures 14 there and would scale every form by 14/13.
std::string Family(std::string_view name) {
    if (SameName(name, "MS Sans Serif") || SameName(name, "Microsoft Sans Serif")) {
        return "Liberation Sans";
    }
    return std::string(name);
}

int CellHeight(const XftFont* font) { return font->ascent + font->descent; }

// Longer texts take Xft's own path; these fit a buffer on the stack.
constexpr std::size_t kShortText = 64;

} // namespace

X11Fonts::X11Fonts(Display* display, int screen) : display_(display), screen_(screen) {}

X11Fonts::~X11Fonts() {
    for (const auto& font : fonts_) {
        if (font->Xft != nullptr) {
            XftFontClose(display_, font->Xft);
        }
    }
}

X11Font& X11Fonts::Get(const FontDesc& desc) {
    auto it = std::find_if(fonts_.begin(), fonts_.end(),
                           [&](const auto& font) { return font->Desc == desc; });
    if (it != fonts_.end()) {
        return **it;
    }
    auto font = std::make_unique<X11Font>();
    font->Desc = desc;
    font->Xft = OpenForHeight(desc);
    return *fonts_.emplace_back(std::move(font));
}

// Xft's advance of a text is the sum of its glyphs' advances.
Size X11Fonts::TextExtent(X11Font& font, std::string_view text) {
    if (font.Xft == nullptr) {
        return {};
    }
    int width = 0;
    for (char c : text) {
        auto ascii = static_cast<unsigned char>(c);
        if (ascii >= X11Font::kAscii || text.size() > kShortText) {
            XGlyphInfo extents{};
            XftTextExtentsUtf8(display_, font.Xft, reinterpret_cast<const FcChar8*>(text.data()),
                               static_cast<int>(text.size()), &extents);
            return {extents.xOff, CellHeight(font.Xft)};
        }
        width += Advance(font, ascii);
    }
    return {width, CellHeight(font.Xft)};
}

// The same glyphs as XftDrawStringUtf8 finds, without looking them up.
void X11Fonts::Draw(XftDraw* draw, const XftColor& color, X11Font& font, int x, int y,
                    std::string_view text) {
    if (font.Xft == nullptr) {
        return;
    }
    if (text.size() <= kShortText) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): filled as far as used
        std::array<FT_UInt, kShortText> glyphs;
        std::size_t count = 0;
        for (; count < text.size(); ++count) {
            auto ascii = static_cast<unsigned char>(text[count]);
            if (ascii >= X11Font::kAscii) {
                break;
            }
            Advance(font, ascii);
            glyphs[count] = font.Glyphs[ascii];
        }
        if (count == text.size()) {
            XftDrawGlyphs(draw, &color, font.Xft, x, y, glyphs.data(), static_cast<int>(count));
            return;
        }
    }
    XftDrawStringUtf8(draw, &color, font.Xft, x, y, reinterpret_cast<const FcChar8*>(text.data()),
                      static_cast<int>(text.size()));
}

int X11Fonts::Learn(X11Font& font, unsigned char c) {
    FT_UInt glyph = XftCharIndex(display_, font.Xft, c);
    XGlyphInfo extents{};
    XftGlyphExtents(display_, font.Xft, &glyph, 1, &extents);
    font.Glyphs[c] = glyph;
    font.Advances[c] = extents.xOff;
    return extents.xOff;
}

// A negative Height is the pixel size of the em; a positive one is the cell
// height, which the font's own ascent and descent scale to an em.
XftFont* X11Fonts::OpenForHeight(const FontDesc& desc) {
    if (desc.Height <= 0) {
        return Open(desc, desc.Height < 0 ? -desc.Height : kDefaultPixelSize);
    }
    XftFont* font = Open(desc, desc.Height);
    if (font == nullptr || CellHeight(font) == desc.Height || CellHeight(font) == 0) {
        return font;
    }
    double pixelSize = double(desc.Height) * desc.Height / CellHeight(font);
    XftFontClose(display_, font);
    return Open(desc, pixelSize);
}

XftFont* X11Fonts::Open(const FontDesc& desc, double pixelSize) {
    std::string family = Family(desc.Name);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddInteger(pattern, FC_WEIGHT, desc.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, desc.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcResult result = FcResultMatch;
    FcPattern* match = XftFontMatch(display_, screen_, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return nullptr;
    }
    // An opened font owns the matched pattern; a failed open leaves it to us.
    XftFont* font = XftFontOpenPattern(display_, match);
    if (font == nullptr) {
        FcPatternDestroy(match);
    }
    return font;
}

} // namespace platform::x11
