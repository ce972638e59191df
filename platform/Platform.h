#pragma once

// The narrow operating-system interface that the component layer stands on.
// One backend implements it per build (x11, win32) and a headless one (null)
// serves the unit tests. Arguments are checked in the component layer; a
// backend may trust them. Nothing here includes an OS header.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 0x00BBGGRR: red in the lowest byte, as GDI's COLORREF.
using ColorRef = std::uint32_t;

// Opaque handle of a window of the backend; 0 is "no window".
using WindowHandle = std::uintptr_t;

struct Point {
    int X = 0;
    int Y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    bool operator==(const Size&) const = default;
};

// Right and bottom are exclusive, as in GDI.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const Rect&) const = default;
};

enum class PenStyle { Solid };
enum class BrushStyle { Solid, Clear };

struct PenDesc {
    ColorRef Color = 0;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    bool operator==(const PenDesc&) const = default;
};

struct BrushDesc {
    ColorRef Color = 0xFFFFFF;
    BrushStyle Style = BrushStyle::Solid;
    bool operator==(const BrushDesc&) const = default;
};

// A logical font as GDI's LOGFONT describes it. A negative Height is the
// character height in pixels (em size); a positive one the cell height.
struct FontDesc {
    std::string Name;
    int Height = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Charset = 1; // DEFAULT_CHARSET
    bool operator==(const FontDesc&) const = default;
};

enum class BackgroundMode { Transparent, Opaque };

// Drawing on a window, as a GDI device context obtained through GetDC:
// every call takes effect on the visible window (X11 sends a tick's requests
// in one flush, before the loop blocks again).
class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    virtual void SelectPen(const PenDesc& pen) = 0;
    virtual void SelectBrush(const BrushDesc& brush) = 0;
    virtual void SelectFont(const FontDesc& font) = 0;
    virtual void SetTextColor(ColorRef color) = 0;
    virtual void SetBkColor(ColorRef color) = 0;
    virtual void SetBkMode(BackgroundMode mode) = 0;

    // Inscribed in the rectangle, right and bottom edges excluded; outline
    // with the pen, inside with the brush. The corners are passed as given,
    // also when crossed.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // The top-left corner of the text's cell at (x, y); with an opaque
    // background mode the cell is filled with the background colour first.
    virtual void WriteText(int x, int y, std::string_view text) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // From the current position to (x, y), leaving out the pixel at (x, y).
    virtual void LineTo(int x, int y) = 0;
    // Fills with the selected brush; no outline.
    virtual void FillRect(const Rect& rect) = 0;
    // Width and cell height of the text in the selected font.
    virtual Size TextExtent(std::string_view text) = 0;
};

// The ways to show a window: the subset of SW_* that the program uses.
enum class ShowCommand { Hide, Normal, Minimized, Maximized };

struct WindowStyle {
    std::string Caption;
    Point Position; // outer top-left corner while hidden
    Size ClientSize;
    WindowHandle Owner = 0;
    bool TopMost = false;
    bool SystemMenu = true; // title bar with system menu and close button
    bool MinimizeBox = true;
    bool MaximizeBox = true;
    bool Sizeable = true;
};

// What a window of the backend reports; the backend calls these from
// DispatchToHandler (and from its own modal loops), on the GUI thread.
// A handler must not let an exception escape: the component layer catches
// and reports them before they reach the backend.
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    // Repaint of the invalid part of the client area: dc is clipped to it.
    virtual void Paint(DeviceContext& dc) { (void)dc; }
    // The client size has changed (also the first size after showing).
    virtual void Resized(Size client) { (void)client; }
    // The user asks the window to close.
    virtual void CloseRequested() {}
    virtual void Timer(int id) { (void)id; }
};

enum class MessageKind { None, Quit, Paint, Resize, Close, Timer, Other };

// One entry of the thread's message queue. The backend fills Data with what
// it needs to dispatch the message; the component layer only reads Kind and
// Window.
struct Message {
    MessageKind Kind = MessageKind::None;
    WindowHandle Window = 0;
    std::intptr_t Param = 0;
    std::uintptr_t Data[4] = {0, 0, 0, 0};
};

// The local wall-clock time, as GetLocalTime reports it.
struct LocalTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Milliseconds = 0;
    bool operator==(const LocalTime&) const = default;
};

// 32-bit ARGB, rows from the top, as _NET_WM_ICON carries it.
struct IconImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// Message box flags and results, with the values of Windows (MB_OK,
// MB_ICONERROR, IDOK), under names of their own: <windows.h> defines those
// as macros.
namespace messagebox {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned IconError = 0x10;
inline constexpr int IdOk = 1;
} // namespace messagebox

// Show commands of the process start-up information, with the values of
// Windows (SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE, SW_SHOWDEFAULT).
namespace startup {
inline constexpr int ShowMaximized = 3;
inline constexpr int ShowMinNoActive = 7;
inline constexpr int ShowDefault = 10;
} // namespace startup

class Platform {
public:
    virtual ~Platform() = default;

    // --- Windows ---
    // The application's hidden owner window: it carries the title and the
    // icon, and it owns every other window of the program.
    virtual WindowHandle CreateApplicationWindow(const std::string& title) = 0;
    virtual void SetApplicationIcon(const IconImage& icon) = 0;
    virtual WindowHandle CreateFormWindow(const WindowStyle& style, WindowHandler& handler) = 0;
    // A hidden window that only receives messages (timers).
    virtual WindowHandle CreateMessageWindow(WindowHandler& handler) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual void ShowWindow(WindowHandle window, ShowCommand command) = 0;
    // Moves the outer top-left corner of the window.
    virtual void SetWindowPosition(WindowHandle window, Point position) = 0;
    virtual void SetClientSize(WindowHandle window, Size client) = 0;
    // While the window is minimised: the size it has when restored.
    virtual Size GetClientSize(WindowHandle window) = 0;
    // The outer size, frame included.
    virtual Size GetWindowSize(WindowHandle window) = 0;

    // --- Screen ---
    virtual Size GetScreenSize() = 0;
    virtual int GetLogicalPixelsPerInch() = 0;

    // --- Drawing ---
    // As GetDC: a context that draws straight onto the window. Null when none
    // can be had. It stays valid until ReleaseDC or the window's destruction.
    virtual DeviceContext* GetDC(WindowHandle window) = 0;
    virtual void ReleaseDC(WindowHandle window, DeviceContext* dc) = 0;

    // --- Timers ---
    // As SetTimer on a window with an identifier: false when refused.
    virtual bool SetTimer(WindowHandle window, int id, unsigned milliseconds) = 0;
    virtual void KillTimer(WindowHandle window, int id) = 0;

    // --- Message queue ---
    // Takes the next message without waiting; false when there is none.
    virtual bool TakeMessage(Message& message) = 0;
    // Blocks until a message can be taken.
    virtual void WaitMessage() = 0;
    // Translates and dispatches to the window's handler.
    virtual void DispatchToHandler(const Message& message) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    // --- Dialogs ---
    // Modal: returns when the user has closed the box. Its own loop goes on
    // dispatching timers and repaints; the owner's other windows take no
    // input meanwhile.
    virtual int ShowMessageBox(WindowHandle owner, const std::string& text,
                               const std::string& caption, unsigned flags) = 0;

    // --- Process ---
    virtual LocalTime GetLocalTime() = 0;
    // The show command of the process start-up information, else startup::ShowDefault.
    virtual int GetStartupShowCommand() = 0;
    virtual std::string GetExecutablePath() = 0;
    // The bytes of a resource of the program (RCDATA or embedded), by name.
    virtual std::optional<std::string_view> FindResourceBytes(std::string_view name) = 0;
};

// The backend in force. Set once at start-up (or by a test).
Platform& Current();
void Install(Platform* backend);

} // namespace platform
