/*
 * Remembers one solid fill and the boxes drawn over it, to tell whether an area still holds the
 * fill's pixel. A Set replaces the fill and drops the older touches, Touch adds to them, and Under
 * weighs a box against both. Whatever cannot be recorded exactly turns into "unknown", never into
 * a wrong pixel.
 */
#include "platform/x11/x11_known_fill.h"

#include <algorithm>

namespace platform::x11 {

namespace {

struct Box {
    long long Left;
    long long Top;
    long long Right;
    long long Bottom;
};

// Widened before adding, as the far edge can exceed 16 bits: 32767 + 65535 is 98302.
Box Of(const XRectangle& rect) {
    return {rect.x, rect.y, static_cast<long long>(rect.x) + rect.width,
            static_cast<long long>(rect.y) + rect.height};
}

// The area that two boxes share; 0 when they do not meet.
long long Shared(const Box& a, const Box& b) {
    // Boxes from 0 to 10 and from 10 to 20 give a width of 0. Both signs are tested, since two
    // negative sides would multiply to a positive area.
    const long long width = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const long long height = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return width > 0 && height > 0 ? width * height : 0;
}

// XRectangle's fields are 16-bit: a box beyond them is kept as unknown.
std::optional<XRectangle> Rectangle(int x, int y, int width, int height) {
    constexpr int kLeast = -32768;
    constexpr int kMost = 32767;
    constexpr int kWidest = 65535;
    if (width <= 0 || height <= 0 || x < kLeast || y < kLeast || x > kMost || y > kMost ||
        width > kWidest || height > kWidest) {
        return std::nullopt;
    }
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
}

} // namespace

void X11KnownFill::Set(const std::vector<XRectangle>& rects, unsigned long pixel) {
    rects_.assign(rects.begin(), rects.end());
    pixel_ = pixel;
    touched_.clear();
}

void X11KnownFill::Set(int x, int y, int width, int height, unsigned long pixel) {
    // Forgetting first means that an empty or oversized box leaves nothing known, rather than the
    // previous fill.
    Forget();
    if (auto rect = Rectangle(x, y, width, height)) {
        rects_.push_back(*rect);
        pixel_ = pixel;
    }
}

void X11KnownFill::Forget() {
    rects_.clear();
    touched_.clear();
}

void X11KnownFill::Touch(int x, int y, int width, int height) {
    if (rects_.empty() || width <= 0 || height <= 0) {
        return;
    }
    if (auto rect = Rectangle(x, y, width, height)) {
        touched_.push_back(*rect);
    } else {
        // A box that cannot be stored may have changed any of the fill's pixels, so the whole fill
        // is given up.
        Forget();
    }
}

std::optional<unsigned long> X11KnownFill::Under(int x, int y, int width, int height) const {
    const auto rect = Rectangle(x, y, width, height);
    if (rects_.empty() || !rect) {
        return std::nullopt;
    }
    const Box box = Of(*rect);
    if (std::any_of(touched_.begin(), touched_.end(),
                    [&](const XRectangle& t) { return Shared(Of(t), box) > 0; })) {
        return std::nullopt;
    }
    // The fill's rectangles do not overlap: they cover the box when the
    // areas that they share with it add up to its own.
    long long covered = 0;
    // For a box of 10 by 10, fills that cover its left 6 columns and its right 4 add 60 and 40,
    // which makes the full 100. Overlapping fills would count twice and could hide a gap.
    for (const XRectangle& r : rects_) {
        covered += Shared(Of(r), box);
    }
    if (covered != static_cast<long long>(rect->width) * rect->height) {
        return std::nullopt;
    }
    return pixel_;
}

} // namespace platform::x11
