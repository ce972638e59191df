/*
 * Draws ASCII texts from a glyph set on the server that fills on demand, and leaves to the caller
 * any text that fails its tests. Draw passes each character to Known, which at first use has Learn
 * render it with Xft, read the pixels back and upload them. Learn also stores the metrics that
 * Overlap reads, so the characters must be known before that test.
 */
#include "platform/x11/x11_glyphs.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <vector>

namespace platform::x11 {

namespace {

// Xft renders an antialiased font in A8 unless the pattern asks for a
// subpixel order, which makes its glyphs colour.
bool GreyCoverage(XftFont* font) {
    // A failed lookup leaves its variable as it was, so a pattern without these properties counts
    // as antialiased with no known subpixel order, hence grey.
    FcBool antialias = FcTrue;
    FcPatternGetBool(font->pattern, FC_ANTIALIAS, 0, &antialias);
    int rgba = FC_RGBA_UNKNOWN;
    FcPatternGetInteger(font->pattern, FC_RGBA, 0, &rgba);
    return antialias == FcTrue && (rgba == FC_RGBA_UNKNOWN || rgba == FC_RGBA_NONE);
}

struct Box {
    int Left, Top, Right, Bottom;
};

// The info's x and y lead from the ink's corner to the origin, hence the subtraction: x of -1 and
// width 5 at pen 10 give 11 to 16, the right edge exclusive.
Box InkBox(const XGlyphInfo& info, int x, int y) {
    const int left = x - info.x;
    const int top = y - info.y;
    return {left, top, left + info.width, top + info.height};
}

// Boxes that share just an edge do not meet. An empty box strictly inside another does, which
// merely sends the text to Xft.
bool Intersect(const Box& a, const Box& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

X11GlyphSet::X11GlyphSet(Display* display, XftFont* font) : display_(display), font_(font) {
    // Without grey coverage or an A8 format set_ stays 0, and Draw then declines every text.
    if (GreyCoverage(font)) {
        if (XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardA8)) {
            set_ = XRenderCreateGlyphSet(display, format);
        }
    }
}

X11GlyphSet::~X11GlyphSet() {
    if (set_ != 0) {
        XRenderFreeGlyphSet(display_, set_);
    }
}

bool X11GlyphSet::Draw(XftDraw* draw, const XftColor& color, int x, int y, std::string_view text,
                       const FT_UInt* glyphs) {
    if (set_ == 0 || text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!Known(static_cast<unsigned char>(text[i]), glyphs[i])) {
            return false;
        }
    }
    if (Overlap(x, y, text)) {
        return false;
    }
    Picture source = XftDrawSrcPicture(draw, &color);
    Picture target = XftDrawPicture(draw);
    if (source == 0 || target == 0) {
        return false;
    }
    // Xft's own request but for the mask: over, the source from 0, 0.
    XRenderCompositeString8(display_, PictOpOver, source, target, nullptr, set_, 0, 0, x, y,
                            text.data(), static_cast<int>(text.size()));
    return true;
}

bool X11GlyphSet::Known(unsigned char c, FT_UInt glyph) {
    // Glyph 0 is the font's missing glyph; it is declined without a state. Otherwise the outcome
    // of the first Learn stands, so a refused character is not rendered again for each text.
    if (c >= kAscii || glyph == 0) {
        return false;
    }
    if (state_[c] == State::Unknown) {
        state_[c] = Learn(c, glyph) ? State::Learnt : State::Refused;
    }
    return state_[c] == State::Learnt;
}

// The glyph drawn by Xft in opaque white over a transparent pixmap leaves
// its coverage there as it is; its origin at the glyph's own offset puts
// its ink at 0, 0.
bool X11GlyphSet::Learn(unsigned char c, FT_UInt glyph) {
    XGlyphInfo& info = info_[c];
    XftGlyphExtents(display_, font_, &glyph, 1, &info);
    // A space has no ink, but X rejects a pixmap of size 0; info keeps the true size for the
    // upload.
    const int width = std::max<int>(info.width, 1);
    const int height = std::max<int>(info.height, 1);
    Pixmap pixmap = XCreatePixmap(display_, DefaultRootWindow(display_),
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 8);
    XGCValues values{};
    // A new pixmap's contents are undefined, so it is cleared to transparent before the glyph is
    // drawn over it.
    values.foreground = 0;
    GC gc = XCreateGC(display_, pixmap, GCForeground, &values);
    XFillRectangle(display_, pixmap, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XFreeGC(display_, gc);
    XftDraw* draw = XftDrawCreateAlpha(display_, pixmap, 8);
    XImage* image = nullptr;
    if (draw != nullptr) {
        XftColor white{};
        white.color = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        XftDrawGlyphs(draw, &white, font_, info.x, info.y, &glyph, 1);
        image = XGetImage(display_, pixmap, 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
        XftDrawDestroy(draw);
    }
    XFreePixmap(display_, pixmap);
    if (image == nullptr) {
        return false;
    }
    // A8 glyph rows are padded to 32 bits.
    const int stride = (info.width + 3) & ~3;
    // The padding bytes stay 0: a glyph 5 wide and 7 high has a stride of 8 and takes 56 bytes.
    std::vector<char> data(static_cast<std::size_t>(stride) * info.height);
    for (int row = 0; row < info.height; ++row) {
        for (int column = 0; column < info.width; ++column) {
            data[static_cast<std::size_t>(row * stride + column)] =
                static_cast<char>(XGetPixel(image, column, row));
        }
    }
    XDestroyImage(image);
    // With the character code as the glyph's id, Draw can send the bytes of the text as they are.
    const Glyph id = c;
    XRenderAddGlyphs(display_, set_, &id, &info, 1, data.data(), static_cast<int>(data.size()));
    return true;
}

bool X11GlyphSet::Overlap(int x, int y, std::string_view text) const {
    std::array<Box, 64> boxes{};
    if (text.size() > boxes.size()) {
        return true;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const XGlyphInfo& info = info_[static_cast<unsigned char>(text[i])];
        boxes[i] = InkBox(info, x, y);
        for (std::size_t j = 0; j < i; ++j) {
            if (Intersect(boxes[i], boxes[j])) {
                return true;
            }
        }
        // The pen moves by the same offsets that were uploaded with the glyph, so the boxes fall
        // where the server puts the ink.
        x += info.xOff;
        y += info.yOff;
    }
    return false;
}

} // namespace platform::x11
