#include "platform/x11/x11_text.h"

#include "platform/x11/x11_offscreen.h"

#include <utility>

namespace platform::x11 {

namespace {

constexpr std::size_t kKept = 24;
// Beyond this the image would cost more than the glyphs ever do.
constexpr int kLargest = 4096;
constexpr long kLargestArea = 1L << 20;

bool SameColor(const XRenderColor& a, const XRenderColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

X11TextImages::X11TextImages(Display* display, X11Fonts& fonts)
    : display_(display), fonts_(fonts) {}

X11TextImages::~X11TextImages() {
    for (Entry& entry : entries_) {
        if (entry.Image != nullptr) {
            XDestroyImage(entry.Image);
        }
    }
}

XImage* X11TextImages::Get(const OpaqueText& text, Size cell) {
    const auto same = [&](const Entry& entry) {
        return entry.Font == text.Font && entry.Pixel == text.Color.pixel &&
               entry.Background == text.Background && SameColor(entry.Color, text.Color.color) &&
               entry.Text == text.Text;
    };
    const std::size_t count = entries_.size();
    std::size_t found = count;
    for (std::size_t step = 1; step <= count && found == count; ++step) {
        const std::size_t at = (last_ + step) % count;
        found = same(entries_[at]) ? at : count;
    }
    if (found == count) {
        Entry entry{text.Font,        std::string(text.Text), text.Color.color,
                    text.Color.pixel, text.Background,        Learn(text, cell)};
        if (count < kKept) {
            entries_.push_back(std::move(entry));
        } else {
            found = oldest_;
            oldest_ = (oldest_ + 1) % kKept;
            if (entries_[found].Image != nullptr) {
                XDestroyImage(entries_[found].Image);
            }
            entries_[found] = std::move(entry);
        }
    }
    last_ = found;
    XImage* image = entries_[found].Image;
    // A cell of another size (the same font cannot give one) is drawn anew.
    return image != nullptr && image->width == cell.Width && image->height == cell.Height ? image
                                                                                          : nullptr;
}

// The glyphs' ink, from the origin at the baseline, within the cell whose
// top is the font's ascent above it.
bool X11TextImages::InkInside(const OpaqueText& text, Size cell) {
    XGlyphInfo ink{};
    XftTextExtentsUtf8(display_, text.Font->Xft, reinterpret_cast<const FcChar8*>(text.Text.data()),
                       static_cast<int>(text.Text.size()), &ink);
    if (ink.width == 0 || ink.height == 0) {
        return true;
    }
    const int left = -ink.x;
    const int top = text.Font->Xft->ascent - ink.y;
    return left >= 0 && top >= 0 && left + ink.width <= cell.Width &&
           top + ink.height <= cell.Height;
}

// The fill and then the glyphs, as the window gets them when the text is
// drawn there.
XImage* X11TextImages::Learn(const OpaqueText& text, Size cell) {
    if (text.Font == nullptr || text.Font->Xft == nullptr || cell.Width <= 0 || cell.Height <= 0 ||
        cell.Width > kLargest || cell.Height > kLargest ||
        static_cast<long>(cell.Width) * cell.Height > kLargestArea || !InkInside(text, cell)) {
        return nullptr;
    }
    return DrawAndRead(
        display_, static_cast<unsigned>(cell.Width), static_cast<unsigned>(cell.Height),
        text.Background, [&](Pixmap pixmap, GC /*gc*/) {
            const int screen = DefaultScreen(display_);
            XftDraw* draw = XftDrawCreate(display_, pixmap, DefaultVisual(display_, screen),
                                          DefaultColormap(display_, screen));
            if (draw == nullptr) {
                return false;
            }
            fonts_.Draw(draw, text.Color, *text.Font, 0, text.Font->Xft->ascent, text.Text);
            XftDrawDestroy(draw);
            return true;
        });
}

} // namespace platform::x11
