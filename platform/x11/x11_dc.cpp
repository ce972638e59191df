/*
 * Draws shapes and text on an X11 window, the shapes through one GC and the text through an Xft
 * draw or a ready image. Selecting a pen, brush or colour stores its pixel, and the GC takes it
 * when a drawing call finds that it holds another value. Drawing calls also keep known_ in step
 * with the window, by recording a fill, touching an area or forgetting everything. When the window
 * is replaced, ReleaseDrawable comes before BindDrawable, and drawing waits for both.
 */
#include "platform/x11/x11_dc.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform::x11 {

namespace {

// X counts arc angles in 64ths of a degree, so a full turn is 23040.
constexpr int kFullCircle = 360 * 64;

// The dialog font stands in for GDI's system font.
const FontDesc kSystemFont{"MS Sans Serif", -11};

} // namespace

std::unique_ptr<X11DeviceContext> X11DeviceContext::Create(Display* display, ::Window window,
                                                           X11Colors& colors, X11Fonts& fonts) {
    XGCValues values{};
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    std::unique_ptr<X11DeviceContext> dc(
        new X11DeviceContext(display, window, gc, nullptr, colors, fonts));
    dc->BindDrawable();
    // When Xft gives no draw, dc is destroyed on return and its destructor frees the GC.
    return dc->draw_ != nullptr ? std::move(dc) : nullptr;
}

X11DeviceContext::X11DeviceContext(Display* display, ::Window window, GC gc, XftDraw* draw,
                                   X11Colors& colors, X11Fonts& fonts)
    : display_(display), window_(window), gc_(gc), draw_(draw), colors_(colors), fonts_(fonts),
      shapes_(display), texts_(display, fonts) {
    Reset();
}

X11DeviceContext::~X11DeviceContext() {
    ReleaseDrawable();
    XFreeGC(display_, gc_);
}

// Clearing draw_ lets the destructor run after an explicit release without destroying the draw
// twice.
void X11DeviceContext::ReleaseDrawable() {
    known_.Forget();
    if (draw_ != nullptr) {
        XftDrawDestroy(draw_);
        draw_ = nullptr;
    }
}

// An existing draw_ is overwritten, not destroyed, so ReleaseDrawable must have run before. What
// was known described the old window's pixels.
void X11DeviceContext::BindDrawable() {
    known_.Forget();
    int screen = DefaultScreen(display_);
    draw_ = XftDrawCreate(display_, window_, DefaultVisual(display_, screen),
                          DefaultColormap(display_, screen));
}

void X11DeviceContext::Reset() {
    SelectPen(PenDesc{});
    SelectBrush(BrushDesc{});
    SelectFont(kSystemFont);
    SetTextColor(0);
    SetBkColor(0xFFFFFF);
    bkMode_ = BackgroundMode::Opaque;
    position_ = {};
    known_.Forget();
}

void X11DeviceContext::SelectPen(const PenDesc& pen) {
    pen_ = pen;
    penPixel_ = colors_.Get(pen.Color).pixel;
}

void X11DeviceContext::SelectBrush(const BrushDesc& brush) {
    brush_ = brush;
    brushPixel_ = colors_.Get(brush.Color).pixel;
}

// Xft does not draw with gc_, so the clip has to be set on both. Xlib and Xft copy the region, and
// the caller may destroy it afterwards.
void X11DeviceContext::SetClip(Region region) {
    known_.Forget();
    clipped_ = region != nullptr;
    if (region == nullptr) {
        XftDrawSetClip(draw_, nullptr);
        XSetClipMask(display_, gc_, None);
        return;
    }
    XftDrawSetClip(draw_, region);
    XSetRegion(display_, gc_, region);
}

void X11DeviceContext::SelectFont(const FontDesc& font) {
    if (fontResolved_ && font == font_) {
        return;
    }
    font_ = font;
    // The lookup waits for Font(), so a font replaced before it is used costs nothing.
    fontResolved_ = false;
}

// The outline runs on the ellipse inscribed in the pixels from left to
// right - 1 and top to bottom - 1, so that the right and bottom edges stay
// out as in GDI; a wide pen is centred on it unless it is an inside frame.
// The server's own arcs give the pixels, once per shape (X11EllipseShapes).
void X11DeviceContext::Ellipse(int x1, int y1, int x2, int y2) {
    int left = std::min(x1, x2);
    int top = std::min(y1, y2);
    int width = std::max(x1, x2) - left;
    int height = std::max(y1, y2) - top;
    if (width == 0 || height == 0) {
        return;
    }
    // Corners (10, 20) and (110, 70) give a width of 100 and an arc width of 99, which spans
    // columns 10 to 109.
    const EllipseArc arc{left, top, width - 1, height - 1, LineWidth()};
    if (const EllipseShape* shape = shapes_.Get(arc)) {
        if (brush_.Style == BrushStyle::Clear) {
            FillRectangles(penPixel_, shape->Outline);
            TouchArc(arc);
        } else {
            FillRectangles(penPixel_, shape->Disc);
            FillRectangles(brushPixel_, shape->Inside);
            // Under a clip, part of the inside may not have reached the window, so its colour
            // cannot be recorded.
            if (clipped_) {
                known_.Forget();
            } else {
                known_.Set(shape->Inside, brushPixel_);
            }
        }
        return;
    }
    // No rectangles came back to say which pixels change, so nothing stays known. The fill goes
    // first because the outline has to cover its edge.
    known_.Forget();
    if (brush_.Style != BrushStyle::Clear) {
        SetForeground(brushPixel_);
        XFillArc(display_, window_, gc_, arc.X, arc.Y, static_cast<unsigned>(arc.Width),
                 static_cast<unsigned>(arc.Height), 0, kFullCircle);
    }
    UsePen();
    XDrawArc(display_, window_, gc_, arc.X, arc.Y, static_cast<unsigned>(arc.Width),
             static_cast<unsigned>(arc.Height), 0, kFullCircle);
}

// Opaque text in an Xft font may come as a picture that replaces both the background fill and the
// glyph drawing; otherwise the two are done one after the other.
void X11DeviceContext::WriteText(int x, int y, std::string_view text) {
    X11Font& font = Font();
    Size extent = fonts_.TextExtent(font, text);
    TextPicture picture;
    if (bkMode_ == BackgroundMode::Opaque && font.Xft != nullptr) {
        picture = texts_.Get({&font, text, text_, bkPixel_}, extent, x, y, known_);
    }
    if (XImage* image = picture.Image) {
        XPutImage(display_, window_, gc_, image, 0, 0, x + picture.Left, y + picture.Top,
                  static_cast<unsigned>(image->width), static_cast<unsigned>(image->height));
        known_.Touch(x + picture.Left, y + picture.Top, image->width, image->height);
    } else if (bkMode_ == BackgroundMode::Opaque) {
        FillArea(bkPixel_, x, y, extent.Width, extent.Height);
    }
    if (font.Xft != nullptr) {
        // The caller's y is the top of the text while Xft draws from the baseline: y 20 with an
        // ascent of 11 gives 31.
        int baseline = y + font.Xft->ascent;
        if (picture.Image == nullptr) {
            fonts_.Draw(draw_, text_, font, x, baseline, text);
            // Where the glyphs' ink falls is not measured on this path.
            known_.Forget();
        }
        DrawDecorations(font.Xft, x, baseline, extent.Width);
    }
    position_ = {x + extent.Width, y};
}

void X11DeviceContext::LineTo(int x, int y) {
    UsePen();
    XDrawLine(display_, window_, gc_, position_.X, position_.Y, x, y);
    // A wide line's corners lie within half its width of the ends.
    const int reach = static_cast<int>(LineWidth()) + 1;
    // From (10, 10) to (30, 10) with a pen of 3, reach is 4 and the box is 29 by 9 from (6, 6).
    known_.Touch(std::min(position_.X, x) - reach, std::min(position_.Y, y) - reach,
                 std::abs(x - position_.X) + 2 * reach + 1,
                 std::abs(y - position_.Y) + 2 * reach + 1);
    position_ = {x, y};
}

void X11DeviceContext::FillRect(const Rect& rect) {
    if (brush_.Style == BrushStyle::Clear) {
        return;
    }
    const int width = rect.Right - rect.Left;
    const int height = rect.Bottom - rect.Top;
    FillArea(brushPixel_, rect.Left, rect.Top, width, height);
    // Set comes after FillArea, which touches the same area in known_. A reversed rectangle has a
    // negative size and is not drawn, whereas Ellipse sorts its corners.
    if (clipped_) {
        known_.Forget();
    } else if (width > 0 && height > 0) {
        known_.Set(rect.Left, rect.Top, width, height, brushPixel_);
    }
}

Size X11DeviceContext::TextExtent(std::string_view text) { return fonts_.TextExtent(Font(), text); }

// A 1-pixel pen is X's thin line; CapNotLast leaves out the end point as
// GDI's LineTo does.
void X11DeviceContext::UsePen() {
    SetForeground(penPixel_);
    unsigned width = LineWidth();
    // gcLineWidth_ starts empty, so the first pen sends its attributes whatever its width.
    if (gcLineWidth_ != width) {
        XSetLineAttributes(display_, gc_, width, LineSolid, CapNotLast, JoinMiter);
        gcLineWidth_ = width;
    }
}

unsigned X11DeviceContext::LineWidth() const {
    return pen_.Width <= 1 ? 0 : static_cast<unsigned>(pen_.Width);
}

// Xlib would compare too, but only after taking the display's lock; the
// face changes the colour far less often than it draws.
void X11DeviceContext::SetForeground(unsigned long pixel) {
    if (gcForeground_ != pixel) {
        XSetForeground(display_, gc_, pixel);
        gcForeground_ = pixel;
    }
}

// The pointer is reused until another font is selected, so fonts_ has to keep the X11Font at its
// address.
X11Font& X11DeviceContext::Font() {
    if (!fontResolved_) {
        xftFont_ = &fonts_.Get(font_);
        fontResolved_ = true;
    }
    return *xftFont_;
}

void X11DeviceContext::FillArea(unsigned long pixel, int x, int y, int width, int height) {
    // A negative size cast to unsigned would become a huge one.
    if (width <= 0 || height <= 0) {
        return;
    }
    SetForeground(pixel);
    XFillRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    known_.Touch(x, y, width, height);
}

void X11DeviceContext::FillRectangles(unsigned long pixel, const std::vector<XRectangle>& rects) {
    if (rects.empty()) {
        return;
    }
    SetForeground(pixel);
    // Xlib takes the list as writable and leaves it as it was.
    XFillRectangles(display_, window_, gc_, const_cast<XRectangle*>(rects.data()),
                    static_cast<int>(rects.size()));
}

// The outline's pixels lie within its pen's width of the arc's box.
void X11DeviceContext::TouchArc(const EllipseArc& arc) {
    const int reach = static_cast<int>(arc.LineWidth) + 1;
    known_.Touch(arc.X - reach, arc.Y - reach, arc.Width + 2 * reach + 1,
                 arc.Height + 2 * reach + 1);
}

void X11DeviceContext::DrawDecorations(XftFont* font, int x, int baseline, int width) {
    if (!font_.Underline && !font_.StrikeOut) {
        return;
    }
    // An ascent of 11 divides to 0 and is raised to 1 pixel; 24 gives 2, with the strike-out 8
    // pixels above the baseline.
    int thickness = std::max(1, font->ascent / 12);
    if (font_.Underline) {
        FillArea(text_.pixel, x, baseline + 1, width, thickness);
    }
    if (font_.StrikeOut) {
        FillArea(text_.pixel, x, baseline - font->ascent / 3, width, thickness);
    }
}

} // namespace platform::x11
