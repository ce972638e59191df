#pragma once

// The Win32/GDI backend: user32 windows and messages, GDI drawing.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/Platform.h"
#include "platform/TimerTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::win32 {

class Win32Platform;

// A device context of GDI: one from GetDC, or the one of a repaint. The pens,
// brushes and fonts it selects are made once per description and deleted with it.
class Win32DeviceContext final : public DeviceContext {
public:
    Win32DeviceContext(HWND window, HDC dc);
    ~Win32DeviceContext() override;
    Win32DeviceContext(const Win32DeviceContext&) = delete;
    Win32DeviceContext& operator=(const Win32DeviceContext&) = delete;

    HWND Window() const { return window_; }
    HDC Handle() const { return dc_; }

    void SelectPen(const PenDesc& pen) override;
    void SelectBrush(const BrushDesc& brush) override;
    void SelectFont(const FontDesc& font) override;
    void SetTextColor(ColorRef color) override;
    void SetBkColor(ColorRef color) override;
    void SetBkMode(BackgroundMode mode) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void WriteText(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void FillRect(const Rect& rect) override;
    Size TextExtent(std::string_view text) override;

private:
    template <class Desc> using Cache = std::vector<std::pair<Desc, HGDIOBJ>>;
    template <class Desc, class Make> void Select(Cache<Desc>& cache, const Desc& desc, Make make);
    template <class Desc> static void DeleteAll(const Cache<Desc>& cache);

    HWND window_;
    HDC dc_;
    HGDIOBJ originalPen_;
    HGDIOBJ originalBrush_;
    HGDIOBJ originalFont_;
    Cache<PenDesc> pens_;
    Cache<BrushDesc> brushes_;
    Cache<FontDesc> fonts_;
};

// What the backend keeps of a window it made; GWLP_USERDATA points here.
struct Win32Window {
    Win32Platform* Platform = nullptr;
    HWND Handle = nullptr;
    // Null for the application window.
    WindowHandler* Handler = nullptr;
    // A Resize message is queued and not yet dispatched.
    bool ResizeQueued = false;
    // Shown when the application window is restored: asked to show while the
    // application was minimised.
    bool ShowOnRestore = false;
};

class Win32Platform final : public Platform {
public:
    Win32Platform() = default;
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // Registers the window classes; false with the reason in error.
    bool Initialize(std::string& error);

    WindowHandle CreateApplicationWindow(const std::string& title) override;
    void SetApplicationIcon(const IconImage& icon) override;
    WindowHandle CreateFormWindow(const WindowStyle& style, WindowHandler& handler) override;
    WindowHandle CreateMessageWindow(WindowHandler& handler) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window, ShowCommand command) override;
    void SetWindowPosition(WindowHandle window, Point position) override;
    void SetClientSize(WindowHandle window, Size client) override;
    Size GetClientSize(WindowHandle window) override;
    Size GetWindowSize(WindowHandle window) override;

    Size GetScreenSize() override;
    int GetLogicalPixelsPerInch() override;

    DeviceContext* GetDC(WindowHandle window) override;
    void ReleaseDC(WindowHandle window, DeviceContext* dc) override;

    bool SetTimer(WindowHandle window, int id, unsigned milliseconds) override;
    void KillTimer(WindowHandle window, int id) override;

    bool TakeMessage(Message& message) override;
    void WaitMessage() override;
    void DispatchToHandler(const Message& message) override;
    void PostQuitMessage(int exitCode) override;

    int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                       unsigned flags) override;

    LocalTime GetLocalTime() override;
    int GetStartupShowCommand() override;
    std::string GetExecutablePath() override;
    std::optional<std::string_view> FindResourceBytes(std::string_view name) override;

    // For the window procedures (win32_window.cpp).
    HWND ApplicationWindow() const { return applicationWindow_; }
    // The first window of CreateFormWindow with an owner that is still there:
    // the main one.
    HWND MainWindow() const;
    void Forget(Win32Window* window);
    // Those of the window, or all of them with null.
    void ReleaseDeviceContexts(HWND window);
    void ApplicationRestored();
    // WM_TIMECHANGE: the timers on the second aim at the new time's seconds.
    void WallClockSet();

private:
    HWND Create(DWORD exStyle, const char* className, const std::string& title, DWORD style,
                RECT frame, HWND owner, WindowHandler* handler);
    void ShowOwnedWindow(HWND window, ShowCommand command);
    bool PostDueTimer();
    DWORD MillisecondsToNextDeadline();
    void HoldTimersWhileUnseen();

    HINSTANCE instance_ = nullptr;
    HWND applicationWindow_ = nullptr;
    // Made by SetApplicationIcon; the window classes carry MAINICON.
    HICON icon_ = nullptr;
    int pixelsPerInch_ = 0; // read once, by Initialize
    std::vector<std::unique_ptr<Win32Window>> windows_;
    std::vector<std::unique_ptr<Win32DeviceContext>> deviceContexts_;
    // The timers that run on the backend's own deadlines (win32_loop.cpp):
    // those on the second, and in a test build those below Windows' floor.
    TimerTable deadlineTimers_;
};

// Window classes and procedures (win32_window.cpp).
inline constexpr const char* ApplicationClassName = "ClockApplication";
inline constexpr const char* WindowClassName = "ClockWindow";
inline constexpr const char* MessageWindowClassName = "ClockMessageWindow";
bool RegisterWindowClasses(HINSTANCE instance, std::string& error);
void UnregisterWindowClasses(HINSTANCE instance);

// Posted to a window whose client size changed; dispatched as Resize.
inline constexpr UINT WM_CLOCK_RESIZED = WM_APP + 1;
// Posted to the application window to hand the activation on.
inline constexpr UINT WM_CLOCK_ACTIVATE_POPUP = WM_APP + 2;

inline HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle ToHandle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// An icon with the image's ARGB pixels; null when it cannot be made.
HICON CreateIconFromImage(const IconImage& image);

} // namespace platform::win32
