#include "platform/x11/x11_ellipse.h"

#include "platform/x11/x11_offscreen.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>

namespace platform::x11 {

namespace {

constexpr int kFullCircle = 360 * 64;
constexpr std::size_t kKept = 4;
// Beyond this the pixmap would cost more than the arcs ever do.
constexpr int kLargest = 4096;

// The rectangles that end on the row above, by their columns; a run of the
// same columns on this row makes one of them a row taller.
class RowMerger {
public:
    explicit RowMerger(std::vector<XRectangle>& out) : out_(out) {}

    void Run(int x0, int x1, int y) {
        while (next_ < above_.size() && out_[above_[next_]].x < x0) {
            ++next_;
        }
        if (next_ < above_.size()) {
            XRectangle& rect = out_[above_[next_]];
            if (rect.x == x0 && rect.width == x1 - x0) {
                ++rect.height;
                here_.push_back(above_[next_++]);
                return;
            }
        }
        here_.push_back(out_.size());
        out_.push_back({static_cast<short>(x0), static_cast<short>(y),
                        static_cast<unsigned short>(x1 - x0), 1});
    }

    void EndRow() {
        above_.swap(here_);
        here_.clear();
        next_ = 0;
    }

private:
    std::vector<XRectangle>& out_;
    std::vector<std::size_t> above_;
    std::vector<std::size_t> here_;
    std::size_t next_ = 0;
};

enum class Pixel { Background, Inside, Outline };

// The outline covers the fill where both draw.
Pixel Classify(XImage* image, int x, int y, int height) {
    if (XGetPixel(image, x, height + y) != 0) {
        return Pixel::Outline;
    }
    return XGetPixel(image, x, y) != 0 ? Pixel::Inside : Pixel::Background;
}

// Hands each run of a row's pixels that pass the test to add, left to right.
template <typename Test, typename Add> void EachRun(int width, Test test, Add add) {
    for (int x = 0; x < width;) {
        const bool in = test(x);
        int end = x + 1;
        while (end < width && test(end) == in) {
            ++end;
        }
        if (in) {
            add(x, end);
        }
        x = end;
    }
}

} // namespace

X11EllipseShapes::X11EllipseShapes(Display* display) : display_(display) {}

const EllipseShape* X11EllipseShapes::Get(const EllipseArc& arc) {
    auto found = std::find_if(shapes_.begin(), shapes_.end(),
                              [&](const auto& entry) { return entry.first == arc; });
    if (found == shapes_.end()) {
        if (shapes_.size() == kKept) {
            shapes_.pop_back();
        }
        shapes_.emplace_front(arc, Learn(arc));
    } else if (found != shapes_.begin()) {
        std::rotate(shapes_.begin(), found, found + 1);
    }
    const std::optional<EllipseShape>& shape = shapes_.front().second;
    return shape ? &*shape : nullptr;
}

// The fill on the upper half of the pixmap, the outline on the lower, each
// with a margin of the pen's width around the box; a pixel of either is in
// the disc and in the inside or the outline.
std::optional<EllipseShape> X11EllipseShapes::Learn(const EllipseArc& arc) {
    const int pad = static_cast<int>(arc.LineWidth) + 2;
    const int width = arc.Width + 1 + 2 * pad;
    const int height = arc.Height + 1 + 2 * pad;
    if (arc.Width < 0 || arc.Height < 0 || width > kLargest || height > kLargest ||
        std::abs(arc.X) > kLargest || std::abs(arc.Y) > kLargest) {
        return std::nullopt;
    }
    XImage* image = DrawArcs(arc, pad, width, height);
    if (image == nullptr) {
        return std::nullopt;
    }
    EllipseShape shape;
    RowMerger inside(shape.Inside);
    RowMerger outline(shape.Outline);
    RowMerger disc(shape.Disc);
    for (int y = 0; y < height; ++y) {
        const auto kind = [&](int x) { return Classify(image, x, y, height); };
        const auto into = [&](RowMerger& merger) {
            return [&, y](int x0, int x1) {
                merger.Run(arc.X - pad + x0, arc.X - pad + x1, arc.Y - pad + y);
            };
        };
        EachRun(
            width, [&](int x) { return kind(x) == Pixel::Inside; }, into(inside));
        EachRun(
            width, [&](int x) { return kind(x) == Pixel::Outline; }, into(outline));
        EachRun(
            width, [&](int x) { return kind(x) != Pixel::Background; }, into(disc));
        inside.EndRow();
        outline.EndRow();
        disc.EndRow();
    }
    XDestroyImage(image);
    return shape;
}

// The same GC values as the window's for both arcs: solid, copy, the line
// attributes of the device context.
XImage* X11EllipseShapes::DrawArcs(const EllipseArc& arc, int pad, int width, int height) {
    return DrawAndRead(
        display_, static_cast<unsigned>(width), static_cast<unsigned>(2 * height), 0,
        [&](Pixmap pixmap, GC gc) {
            XSetForeground(display_, gc, 1);
            XFillArc(display_, pixmap, gc, pad, pad, static_cast<unsigned>(arc.Width),
                     static_cast<unsigned>(arc.Height), 0, kFullCircle);
            XSetLineAttributes(display_, gc, arc.LineWidth, LineSolid, CapNotLast, JoinMiter);
            XDrawArc(display_, pixmap, gc, pad, height + pad, static_cast<unsigned>(arc.Width),
                     static_cast<unsigned>(arc.Height), 0, kFullCircle);
            return true;
        });
}

} // namespace platform::x11
