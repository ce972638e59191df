/*
 * Draws through GDI on device contexts that the platform hands out and takes back. A context turns
 * pen, brush and font descriptions into GDI objects on first use, caches them by kind and
 * reselects the cached object afterwards. GetDC keeps the wrapper in deviceContexts_, which owns
 * it, while the caller holds a plain pointer that is valid until ReleaseDC.
 */
#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <cstring>

namespace platform::win32 {

namespace {

HGDIOBJ MakePen(const PenDesc& pen) { return ::CreatePen(PS_SOLID, pen.Width, pen.Color); }

HGDIOBJ MakeBrush(const BrushDesc& brush) {
    // Any style but Solid becomes a hollow brush: the inside of a shape stays untouched and the
    // colour is ignored.
    const LOGBRUSH logical{static_cast<UINT>(brush.Style == BrushStyle::Solid ? BS_SOLID : BS_NULL),
                           brush.Color, 0};
    return ::CreateBrushIndirect(&logical);
}

HGDIOBJ MakeFont(const FontDesc& font) {
    LOGFONTA logical{};
    // GDI takes a negative height as the character height and a positive one as the cell height,
    // so the sign must be kept.
    logical.lfHeight = font.Height;
    logical.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = font.Italic ? TRUE : FALSE;
    logical.lfUnderline = font.Underline ? TRUE : FALSE;
    logical.lfStrikeOut = font.StrikeOut ? TRUE : FALSE;
    logical.lfCharSet = static_cast<BYTE>(font.Charset);
    logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logical.lfQuality = DEFAULT_QUALITY;
    logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // lfFaceName holds 32 bytes. A 40-character name is cut to 31, and the zeroed structure
    // supplies the terminator.
    const std::size_t length = std::min(font.Name.size(), sizeof(logical.lfFaceName) - 1);
    std::memcpy(logical.lfFaceName, font.Name.data(), length);
    return ::CreateFontIndirectA(&logical);
}

} // namespace

// Reads the objects already in the context, so it must run before the first selection; the
// destructor puts them back.
Win32DeviceContext::Win32DeviceContext(HWND window, HDC dc)
    : window_(window), dc_(dc), originalPen_(::GetCurrentObject(dc, OBJ_PEN)),
      originalBrush_(::GetCurrentObject(dc, OBJ_BRUSH)),
      originalFont_(::GetCurrentObject(dc, OBJ_FONT)) {}

// The objects can only be deleted once the context no longer holds them.
Win32DeviceContext::~Win32DeviceContext() {
    ::SelectObject(dc_, originalPen_);
    ::SelectObject(dc_, originalBrush_);
    ::SelectObject(dc_, originalFont_);
    DeleteAll(pens_);
    DeleteAll(brushes_);
    DeleteAll(fonts_);
}

template <class Desc> void Win32DeviceContext::DeleteAll(const Cache<Desc>& cache) {
    for (const auto& entry : cache) {
        ::DeleteObject(entry.second);
    }
}

template <class Desc, class Make>
void Win32DeviceContext::Select(Cache<Desc>& cache, const Desc& desc, Make make) {
    auto found = std::find_if(cache.begin(), cache.end(),
                              [&](const auto& entry) { return entry.first == desc; });
    if (found == cache.end()) {
        HGDIOBJ object = make(desc);
        // A failed creation is not cached: the previous object stays selected, and the next
        // request for this description tries again.
        if (object == nullptr) {
            return;
        }
        found = cache.insert(cache.end(), {desc, object});
    }
    ::SelectObject(dc_, found->second);
}

void Win32DeviceContext::SelectPen(const PenDesc& pen) { Select(pens_, pen, MakePen); }

void Win32DeviceContext::SelectBrush(const BrushDesc& brush) { Select(brushes_, brush, MakeBrush); }

void Win32DeviceContext::SelectFont(const FontDesc& font) { Select(fonts_, font, MakeFont); }

void Win32DeviceContext::SetTextColor(ColorRef color) { ::SetTextColor(dc_, color); }

void Win32DeviceContext::SetBkColor(ColorRef color) { ::SetBkColor(dc_, color); }

void Win32DeviceContext::SetBkMode(BackgroundMode mode) {
    ::SetBkMode(dc_, mode == BackgroundMode::Opaque ? OPAQUE : TRANSPARENT);
}

void Win32DeviceContext::Ellipse(int x1, int y1, int x2, int y2) { ::Ellipse(dc_, x1, y1, x2, y2); }

void Win32DeviceContext::WriteText(int x, int y, std::string_view text) {
    ::ExtTextOutA(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void Win32DeviceContext::MoveTo(int x, int y) { ::MoveToEx(dc_, x, y, nullptr); }

void Win32DeviceContext::LineTo(int x, int y) { ::LineTo(dc_, x, y); }

void Win32DeviceContext::FillRect(const Rect& rect) {
    // Fills with the brush now selected in the context, so SelectBrush comes first. GDI leaves out
    // the right column and bottom row.
    const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    ::FillRect(dc_, &area, static_cast<HBRUSH>(::GetCurrentObject(dc_, OBJ_BRUSH)));
}

Size Win32DeviceContext::TextExtent(std::string_view text) {
    SIZE extent{};
    ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc_, &metrics);
    // The width is that of the text, but the height is the font's cell height, the same for every
    // text in that font.
    return {extent.cx, metrics.tmHeight};
}

DeviceContext* Win32Platform::GetDC(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    HDC dc = ::GetDC(hwnd);
    if (dc == nullptr) {
        return nullptr;
    }
    deviceContexts_.push_back(std::make_unique<Win32DeviceContext>(hwnd, dc));
    return deviceContexts_.back().get();
}

void Win32Platform::ReleaseDC(WindowHandle window, DeviceContext* dc) {
    (void)window;
    const auto found = std::find_if(deviceContexts_.begin(), deviceContexts_.end(),
                                    [&](const auto& entry) { return entry.get() == dc; });
    if (found == deviceContexts_.end()) {
        return;
    }
    // Both handles are copied out because erase destroys the wrapper. That has to precede the
    // release of the HDC, since the destructor still selects objects into it.
    HWND hwnd = (*found)->Window();
    HDC handle = (*found)->Handle();
    deviceContexts_.erase(found);
    ::ReleaseDC(hwnd, handle);
}

void Win32Platform::ReleaseDeviceContexts(HWND window) {
    // ReleaseDC erases from deviceContexts_, which would invalidate the iterators of a loop over
    // it, so the pointers are gathered first.
    std::vector<DeviceContext*> released;
    for (const auto& dc : deviceContexts_) {
        if (window == nullptr || dc->Window() == window) {
            released.push_back(dc.get());
        }
    }
    for (DeviceContext* dc : released) {
        ReleaseDC(0, dc);
    }
}

} // namespace platform::win32
