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

} // namespace

X11Fonts::X11Fonts(Display* display, int screen) : display_(display), screen_(screen) {}

X11Fonts::~X11Fonts() {
    for (auto& [desc, font] : fonts_) {
        if (font != nullptr) {
            XftFontClose(display_, font);
        }
    }
}

XftFont* X11Fonts::Get(const FontDesc& desc) {
    auto it = std::find_if(fonts_.begin(), fonts_.end(),
                           [&](const auto& entry) { return entry.first == desc; });
    if (it != fonts_.end()) {
        return it->second;
    }
    XftFont* font = OpenForHeight(desc);
    fonts_.emplace_back(desc, font);
    return font;
}

Size X11Fonts::TextExtent(XftFont* font, std::string_view text) {
    if (font == nullptr) {
        return {};
    }
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &extents);
    return {extents.xOff, CellHeight(font)};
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
