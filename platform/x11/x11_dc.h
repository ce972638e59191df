#pragma once

#include "platform/Platform.h"
#include "platform/x11/x11_colors.h"
#include "platform/x11/x11_ellipse.h"
#include "platform/x11/x11_fonts.h"
#include "platform/x11/x11_known_fill.h"
#include "platform/x11/x11_text.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>
#include <optional>
#include <vector>

namespace platform::x11 {

// A window's device context with GDI's semantics: a GC for the shapes and
// an Xft draw for the text, both drawing straight onto the window. The
// selections are plain state; the GC takes them when a call draws, and
// Xlib sends only the values that changed.
class X11DeviceContext final : public DeviceContext {
public:
    static std::unique_ptr<X11DeviceContext> Create(Display* display, ::Window window,
                                                    X11Colors& colors, X11Fonts& fonts);
    ~X11DeviceContext() override;
    X11DeviceContext(const X11DeviceContext&) = delete;
    X11DeviceContext& operator=(const X11DeviceContext&) = delete;

    // GetDC's state: black 1-pixel solid pen, white solid brush, the system
    // font, black text on an opaque white background, position (0, 0).
    void Reset();
    // Limits drawing to the region; null removes the limit.
    void SetClip(Region region);
    // The server frees the Xft draw's picture with its window: the draw goes
    // before the window is created again under the same id, and comes back
    // for the new one (X11Platform::Recreate).
    void ReleaseDrawable();
    void BindDrawable();

    // Colours become pixels when they are selected, not at every drawing.
    void SelectPen(const PenDesc& pen) override;
    void SelectBrush(const BrushDesc& brush) override;
    void SelectFont(const FontDesc& font) override;
    void SetTextColor(ColorRef color) override { text_ = colors_.Get(color); }
    void SetBkColor(ColorRef color) override { bkPixel_ = colors_.Get(color).pixel; }
    void SetBkMode(BackgroundMode mode) override { bkMode_ = mode; }

    void Ellipse(int x1, int y1, int x2, int y2) override;
    void WriteText(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override { position_ = {x, y}; }
    void LineTo(int x, int y) override;
    void FillRect(const Rect& rect) override;
    Size TextExtent(std::string_view text) override;

    // The connection that the context draws on; the tests count its requests.
    Display* Connection() const { return display_; }

private:
    X11DeviceContext(Display* display, ::Window window, GC gc, XftDraw* draw, X11Colors& colors,
                     X11Fonts& fonts);

    void UsePen();
    unsigned LineWidth() const;
    void SetForeground(unsigned long pixel);
    X11Font& Font();
    void FillArea(unsigned long pixel, int x, int y, int width, int height);
    void FillRectangles(unsigned long pixel, const std::vector<XRectangle>& rects);
    void DrawDecorations(XftFont* font, int x, int baseline, int width);
    void TouchArc(const EllipseArc& arc);

    Display* display_;
    ::Window window_;
    GC gc_;
    XftDraw* draw_;
    X11Colors& colors_;
    X11Fonts& fonts_;

    PenDesc pen_;
    unsigned long penPixel_ = 0;
    BrushDesc brush_;
    unsigned long brushPixel_ = 0;
    FontDesc font_;
    X11Font* xftFont_ = nullptr;
    bool fontResolved_ = false;
    XftColor text_{};
    unsigned long bkPixel_ = 0;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
    Point position_;
    X11EllipseShapes shapes_;
    X11TextImages texts_;
    // What the window holds under the next drawing, as far as this context
    // drew it; nothing is known while a clip limits the drawing.
    X11KnownFill known_;
    bool clipped_ = false;

    // What the GC holds, so that a tick sends no request for a value
    // already set. The GC starts with the foreground 0.
    unsigned long gcForeground_ = 0;
    std::optional<unsigned> gcLineWidth_;
};

} // namespace platform::x11
