/*
 * Answers a request for a drawn text with a cached image where it can. Get looks the text up
 * through Find, which measures the ink of a new one, then settles which pixel lies under any ink
 * outside the cell, and has Learn draw the picture only if none is held over that pixel. An empty
 * picture leaves the drawing to the caller. The entries own their images, so a returned pointer
 * lasts only until a later Get relearns or replaces that entry, or the cache is destroyed.
 */
#include "platform/x11/x11_text.h"

#include "platform/x11/x11_offscreen.h"

#include <algorithm>
#include <utility>

namespace platform::x11 {

namespace {

// Both the limit of entries_ and the modulus of oldest_, so the two must stay the same number.
constexpr std::size_t kKept = 24;
// Beyond this the image would cost more than the glyphs ever do.
constexpr int kLargest = 4096;
// In pixels: 4096 by 256 just passes, 4096 by 257 is refused though each side is within kLargest.
constexpr long kLargestArea = 1L << 20;

bool SameColor(const XRenderColor& a, const XRenderColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

X11TextImages::X11TextImages(Display* display, X11Fonts& fonts)
    : display_(display), fonts_(fonts) {}

// An Entry holds a bare pointer and frees nothing itself, which lets entries move within the
// vector without freeing an image twice.
X11TextImages::~X11TextImages() {
    for (Entry& entry : entries_) {
        if (entry.Image != nullptr) {
            XDestroyImage(entry.Image);
        }
    }
}

// The cell is not part of the key, so Get has to compare it. The reference holds until the next
// call, which may grow the vector or overwrite the entry.
X11TextImages::Entry& X11TextImages::Find(const OpaqueText& text, Size cell) {
    const auto same = [&](const Entry& entry) {
        return entry.Font == text.Font && entry.Pixel == text.Color.pixel &&
               entry.Background == text.Background && SameColor(entry.Color, text.Color.color) &&
               entry.Text == text.Text;
    };
    const std::size_t count = entries_.size();
    std::size_t found = count;
    // With 13 entries and last_ at 4 the search tries 5 first and 4 itself at the last step. With
    // no entries the loop is skipped, and the modulo by zero with it.
    for (std::size_t step = 1; step <= count && found == count; ++step) {
        const std::size_t at = (last_ + step) % count;
        found = same(entries_[at]) ? at : count;
    }
    if (found == count) {
        // The text is copied, since the caller's view need not outlive the call. The box starts as
        // the cell alone, and MeasureInk only widens it.
        Entry entry{text.Font,
                    std::string(text.Text),
                    text.Color.color,
                    text.Color.pixel,
                    text.Background,
                    cell,
                    0,
                    0,
                    cell.Width,
                    cell.Height,
                    nullptr,
                    std::nullopt,
                    false};
        MeasureInk(entry);
        if (count < kKept) {
            entries_.push_back(std::move(entry));
        } else {
            // Entries go in the order they came, and a hit does not renew one: the 25th text takes
            // slot 0, the 26th slot 1.
            found = oldest_;
            oldest_ = (oldest_ + 1) % kKept;
            if (entries_[found].Image != nullptr) {
                XDestroyImage(entries_[found].Image);
            }
            entries_[found] = std::move(entry);
        }
    }
    last_ = found;
    return entries_[found];
}

TextPicture X11TextImages::Get(const OpaqueText& text, Size cell, int x, int y,
                               const X11KnownFill& window) {
    Entry& entry = Find(text, cell);
    // A cell of another size (the same font cannot give one) is drawn anew.
    if (entry.Refused || entry.Cell.Width != cell.Width || entry.Cell.Height != cell.Height) {
        return {};
    }
    const bool inkInside = entry.Left == 0 && entry.Top == 0 && entry.Width == cell.Width &&
                           entry.Height == cell.Height;
    // With all ink inside, the cell's fill covers the whole picture, so any pixel serves. Taking
    // the background keeps one picture good for every place.
    const std::optional<unsigned long> under =
        inkInside ? std::optional<unsigned long>(text.Background) : UnderInk(entry, x, y, window);
    if (!under) {
        return {};
    }
    if (entry.Image == nullptr || entry.Under != under) {
        if (entry.Image != nullptr) {
            XDestroyImage(entry.Image);
        }
        entry.Image = Learn(text, entry, *under);
        entry.Under = under;
        // A refusal lasts as long as the entry, so a text that cannot be learnt is not tried again
        // on each draw.
        entry.Refused = entry.Image == nullptr;
    }
    return {entry.Image, entry.Left, entry.Top};
}

// The glyphs' ink, from the origin at the baseline, with the cell whose
// top is the font's ascent above it.
void X11TextImages::MeasureInk(Entry& entry) const {
    if (entry.Font == nullptr || entry.Font->Xft == nullptr) {
        return;
    }
    XGlyphInfo ink{};
    XftTextExtentsUtf8(display_, entry.Font->Xft,
                       reinterpret_cast<const FcChar8*>(entry.Text.data()),
                       static_cast<int>(entry.Text.size()), &ink);
    // Blank text has no ink, and its box stays the cell.
    if (ink.width == 0 || ink.height == 0) {
        return;
    }
    // Xft gives the distance from the ink's corner to the origin, hence the change of sign.
    const int left = -ink.x;
    const int top = entry.Font->Xft->ascent - ink.y;
    entry.Left = std::min(0, left);
    entry.Top = std::min(0, top);
    // The box joins cell and ink. For a 10 by 15 cell with ascent 12, and ink of 13 by 18 with x 2
    // and y 14, Left and Top are -2, the far edges 11 and 16, and the box 13 by 18.
    entry.Width = std::max(entry.Cell.Width, left + ink.width) - entry.Left;
    entry.Height = std::max(entry.Cell.Height, top + ink.height) - entry.Top;
}

// The one pixel that the window holds everywhere around the cell where the
// ink falls, the text's cell at (x, y); none when it holds no one pixel.
std::optional<unsigned long> X11TextImages::UnderInk(const Entry& entry, int x, int y,
                                                     const X11KnownFill& window) const {
    const int right = entry.Left + entry.Width;
    const int bottom = entry.Top + entry.Height;
    // The side strips take the full height, corners included; those above and below span just the
    // cell's width, so nothing is asked twice.
    const struct {
        int X, Y, Width, Height;
    } strips[] = {
        {x + entry.Left, y + entry.Top, -entry.Left, entry.Height},
        {x + entry.Cell.Width, y + entry.Top, right - entry.Cell.Width, entry.Height},
        {x, y + entry.Top, entry.Cell.Width, -entry.Top},
        {x, y + entry.Cell.Height, entry.Cell.Width, bottom - entry.Cell.Height},
    };
    std::optional<unsigned long> under;
    for (const auto& strip : strips) {
        if (strip.Width <= 0 || strip.Height <= 0) {
            continue;
        }
        const std::optional<unsigned long> pixel =
            window.Under(strip.X, strip.Y, strip.Width, strip.Height);
        // One unknown strip, or two that differ, rules the picture out, as Learn can lay only one
        // pixel under the ink.
        if (!pixel || (under && *under != *pixel)) {
            return std::nullopt;
        }
        under = pixel;
    }
    return under;
}

// The pixel under the ink, the fill of the cell and then the glyphs, as the
// window gets them when the text is drawn there.
XImage* X11TextImages::Learn(const OpaqueText& text, const Entry& entry, unsigned long under) {
    if (text.Font == nullptr || text.Font->Xft == nullptr || entry.Width <= 0 ||
        entry.Height <= 0 || entry.Width > kLargest || entry.Height > kLargest ||
        static_cast<long>(entry.Width) * entry.Height > kLargestArea) {
        return nullptr;
    }
    return DrawAndRead(display_, static_cast<unsigned>(entry.Width),
                       static_cast<unsigned>(entry.Height), under, [&](Pixmap pixmap, GC gc) {
                           // The pixmap's corner is the box's, so the cell starts at (-Left,
                           // -Top): with both at -2, at (2, 2). The fill must come before the
                           // glyphs, whose edges blend with it.
                           XSetForeground(display_, gc, text.Background);
                           XFillRectangle(display_, pixmap, gc, -entry.Left, -entry.Top,
                                          static_cast<unsigned>(entry.Cell.Width),
                                          static_cast<unsigned>(entry.Cell.Height));
                           const int screen = DefaultScreen(display_);
                           XftDraw* draw =
                               XftDrawCreate(display_, pixmap, DefaultVisual(display_, screen),
                                             DefaultColormap(display_, screen));
                           if (draw == nullptr) {
                               return false;
                           }
                           fonts_.Draw(draw, text.Color, *text.Font, -entry.Left,
                                       -entry.Top + text.Font->Xft->ascent, text.Text);
                           // Destroyed before the callback returns, while the pixmap it draws on
                           // is still in use here.
                           XftDrawDestroy(draw);
                           return true;
                       });
}

} // namespace platform::x11
