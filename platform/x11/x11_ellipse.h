#pragma once

#include <X11/Xlib.h>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace platform::x11 {

// An ellipse as XFillArc and XDrawArc draw it, the arc's box and the GC's
// line width (0 for the thin line).
struct EllipseArc {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    unsigned LineWidth = 0;
    bool operator==(const EllipseArc&) const = default;
};

// The pixels of both arcs as rectangles, none overlapping another of its
// list: what the fill leaves inside the outline, the outline, and the disc
// that both cover. The disc in the pen's colour and then the inside in the
// brush's give what the fill and then the outline give, in fewer rectangles
// than the inside and the outline (146 for the clock's dial, against 247):
// the server's cost goes by the rectangle far more than by the pixel.
struct EllipseShape {
    std::vector<XRectangle> Inside;
    std::vector<XRectangle> Outline;
    std::vector<XRectangle> Disc;
};

// The shapes of the ellipses that a window drew lately, learnt from the
// server itself: it draws both arcs once into a pixmap of the window's
// depth, and its pixels come back. A tick then sends two lists of
// rectangles, which the server fills at a fraction of what its wide-arc
// code costs, and the pixels on the window stay the server's own.
class X11EllipseShapes {
public:
    explicit X11EllipseShapes(Display* display);

    // Null when the server cannot draw the shape off the window (too large,
    // out of memory): the caller draws the arcs.
    const EllipseShape* Get(const EllipseArc& arc);

private:
    std::optional<EllipseShape> Learn(const EllipseArc& arc);
    XImage* DrawArcs(const EllipseArc& arc, int pad, int width, int height);

    Display* display_;
    // The latest first; a window that the user resizes leaves a few behind.
    // A shape the server refused stays as none, so that it is not asked
    // for again on every tick.
    std::deque<std::pair<EllipseArc, std::optional<EllipseShape>>> shapes_;
};

} // namespace platform::x11
