#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

HGDIOBJ MakePen(const PenDesc& pen) { return ::CreatePen(PS_SOLID, pen.Width, pen.Color); }

HGDIOBJ MakeBrush(const BrushDesc& brush) {
    const LOGBRUSH logical{static_cast<UINT>(brush.Style == BrushStyle::Solid ? BS_SOLID : BS_NULL),
                           brush.Color, 0};
    return ::CreateBrushIndirect(&logical);
}

HGDIOBJ MakeFont(const FontDesc& font) {
    LOGFONTA logical{};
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
    const std::size_t length = std::min(font.Name.size(), sizeof(logical.lfFaceName) - 1);
    std::memcpy(logical.lfFaceName, font.Name.data(), length);
    return ::CreateFontIndirectA(&logical);
}

} // namespace

Win32DeviceContext::Win32DeviceContext(HWND window, HDC dc)
    : m_window(window), m_dc(dc), m_originalPen(::GetCurrentObject(dc, OBJ_PEN)),
      m_originalBrush(::GetCurrentObject(dc, OBJ_BRUSH)),
      m_originalFont(::GetCurrentObject(dc, OBJ_FONT)) {}

// The objects can only be deleted once the context no longer holds them.
Win32DeviceContext::~Win32DeviceContext() {
    ::SelectObject(m_dc, m_originalPen);
    ::SelectObject(m_dc, m_originalBrush);
    ::SelectObject(m_dc, m_originalFont);
    DeleteAll(m_pens);
    DeleteAll(m_brushes);
    DeleteAll(m_fonts);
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
        if (object == nullptr) {
            return;
        }
        found = cache.insert(cache.end(), {desc, object});
    }
    ::SelectObject(m_dc, found->second);
}

void Win32DeviceContext::SelectPen(const PenDesc& pen) { Select(m_pens, pen, MakePen); }

void Win32DeviceContext::SelectBrush(const BrushDesc& brush) {
    Select(m_brushes, brush, MakeBrush);
}

void Win32DeviceContext::SelectFont(const FontDesc& font) { Select(m_fonts, font, MakeFont); }

void Win32DeviceContext::SetTextColor(ColorRef color) { ::SetTextColor(m_dc, color); }

void Win32DeviceContext::SetBkColor(ColorRef color) { ::SetBkColor(m_dc, color); }

void Win32DeviceContext::SetBkMode(BackgroundMode mode) {
    ::SetBkMode(m_dc, mode == BackgroundMode::Opaque ? OPAQUE : TRANSPARENT);
}

void Win32DeviceContext::Ellipse(int x1, int y1, int x2, int y2) {
    ::Ellipse(m_dc, x1, y1, x2, y2);
}

void Win32DeviceContext::WriteText(int x, int y, std::string_view text) {
    ::ExtTextOutA(m_dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void Win32DeviceContext::MoveTo(int x, int y) { ::MoveToEx(m_dc, x, y, nullptr); }

void Win32DeviceContext::LineTo(int x, int y) { ::LineTo(m_dc, x, y); }

void Win32DeviceContext::FillRect(const Rect& rect) {
    const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    ::FillRect(m_dc, &area, static_cast<HBRUSH>(::GetCurrentObject(m_dc, OBJ_BRUSH)));
}

Size Win32DeviceContext::TextExtent(std::string_view text) {
    SIZE extent{};
    ::GetTextExtentPoint32A(m_dc, text.data(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(m_dc, &metrics);
    return {extent.cx, metrics.tmHeight};
}

DeviceContext* Win32Platform::GetDC(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    HDC dc = ::GetDC(hwnd);
    if (dc == nullptr) {
        return nullptr;
    }
    m_deviceContexts.push_back(std::make_unique<Win32DeviceContext>(hwnd, dc));
    return m_deviceContexts.back().get();
}

void Win32Platform::ReleaseDC(WindowHandle window, DeviceContext* dc) {
    (void)window;
    const auto found = std::find_if(m_deviceContexts.begin(), m_deviceContexts.end(),
                                    [&](const auto& entry) { return entry.get() == dc; });
    if (found == m_deviceContexts.end()) {
        return;
    }
    HWND hwnd = (*found)->Window();
    HDC handle = (*found)->Handle();
    m_deviceContexts.erase(found);
    ::ReleaseDC(hwnd, handle);
}

void Win32Platform::ReleaseDeviceContexts(HWND window) {
    std::vector<DeviceContext*> released;
    for (const auto& dc : m_deviceContexts) {
        if (window == nullptr || dc->Window() == window) {
            released.push_back(dc.get());
        }
    }
    for (DeviceContext* dc : released) {
        ReleaseDC(0, dc);
    }
}

} // namespace platform
