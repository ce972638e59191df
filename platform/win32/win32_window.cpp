#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

Win32Window* RecordOf(HWND hwnd) {
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Binds the record that CreateWindowExA was given to the new window.
Win32Window* Attach(HWND hwnd, LPARAM createStruct) {
    auto* window =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(createStruct)->lpCreateParams);
    window->Handle = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    return window;
}

// The last message of a window: its record goes.
void Detach(Win32Window& window) {
    ::SetWindowLongPtrA(window.Handle, GWLP_USERDATA, 0);
    window.Platform->Forget(&window);
}

int ToShowCommand(ShowCommand command) {
    switch (command) {
    case ShowCommand::Hide:
        return SW_HIDE;
    case ShowCommand::Normal:
        return SW_SHOWNORMAL;
    case ShowCommand::Minimized:
        return SW_SHOWMINNOACTIVE;
    case ShowCommand::Maximized:
        return SW_SHOWMAXIMIZED;
    }
    return SW_SHOWNORMAL;
}

// The outer rectangle, also of a minimised window: the one it has when restored.
RECT RestoredWindowRect(HWND hwnd) {
    if (::IsIconic(hwnd)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        ::GetWindowPlacement(hwnd, &placement);
        return placement.rcNormalPosition;
    }
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

// The frame around a client area of the window's styles: left and top
// negative, right and bottom positive.
RECT FrameOf(HWND hwnd) {
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    return frame;
}

void Paint(Win32Window& window) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window.Handle, &paint);
    if (dc != nullptr) {
        Win32DeviceContext context(window.Handle, dc);
        window.Handler->Paint(context);
    }
    ::EndPaint(window.Handle, &paint);
}

// Size changes reach the handler as a message of the queue, one for any
// number of changes before it is dispatched.
void QueueResize(Win32Window& window) {
    if (!window.ResizeQueued) {
        window.ResizeQueued = ::PostMessageA(window.Handle, WM_CLOCK_RESIZED, 0, 0) != FALSE;
    }
}

// The minimise button of an owned window minimises the application window
// instead, which hides the windows it owns until it is restored.
bool MinimizesApplication(const Win32Window& window, WPARAM command) {
    HWND application = window.Platform->ApplicationWindow();
    return (command & 0xFFF0) == SC_MINIMIZE && application != nullptr &&
           ::GetWindow(window.Handle, GW_OWNER) == application;
}

LRESULT HandleWindowMessage(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            QueueResize(window);
        }
        return 0;
    case WM_CLOCK_RESIZED:
        window.ResizeQueued = false;
        window.Handler->Resized(window.Platform->GetClientSize(ToHandle(window.Handle)));
        return 0;
    case WM_CLOSE:
        if (::IsWindowEnabled(window.Handle)) {
            window.Handler->CloseRequested();
        }
        return 0;
    case WM_TIMER:
        window.Handler->Timer(static_cast<int>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        if (MinimizesApplication(window, wParam)) {
            ::ShowWindow(window.Platform->ApplicationWindow(), SW_MINIMIZE);
            return 0;
        }
        break;
    }
    return ::DefWindowProcA(window.Handle, message, wParam, lParam);
}

// A handler that throws would unwind through user32; noexcept ends the
// program there instead.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Win32Window* window = message == WM_NCCREATE ? Attach(hwnd, lParam) : RecordOf(hwnd);
    if (window == nullptr) {
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        window->Platform->ReleaseDeviceContexts(hwnd);
        Detach(*window);
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return HandleWindowMessage(*window, message, wParam, lParam);
}

LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Win32Window* window = message == WM_NCCREATE ? Attach(hwnd, lParam) : RecordOf(hwnd);
    if (window != nullptr && message == WM_TIMER) {
        window->Handler->Timer(static_cast<int>(wParam));
        return 0;
    }
    if (window != nullptr && message == WM_NCDESTROY) {
        Detach(*window);
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Activating the application window (its taskbar button) hands the
// activation on to the window that had it last.
void ActivatePopup(Win32Window& application) {
    HWND target = ::GetLastActivePopup(application.Handle);
    if (target == application.Handle) {
        target = application.Platform->MainWindow();
    }
    if (::GetActiveWindow() == application.Handle && target != nullptr &&
        ::IsWindowVisible(target) && ::IsWindowEnabled(target)) {
        ::SetActiveWindow(target);
    }
}

// The close command of the taskbar button closes the main window.
void CloseMainWindow(Win32Window& application) {
    HWND main = application.Platform->MainWindow();
    if (main != nullptr && ::IsWindowEnabled(main)) {
        ::SendMessageA(main, WM_CLOSE, 0, 0);
    }
}

LRESULT HandleApplicationMessage(Win32Window& application, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        CloseMainWindow(application);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            ::ShowOwnedPopups(application.Handle, FALSE);
        } else if (wParam == SIZE_RESTORED) {
            ::ShowOwnedPopups(application.Handle, TRUE);
            application.Platform->ApplicationRestored();
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            ::PostMessageA(application.Handle, WM_CLOCK_ACTIVATE_POPUP, 0, 0);
        }
        break;
    case WM_CLOCK_ACTIVATE_POPUP:
        ActivatePopup(application);
        return 0;
    case WM_TIMECHANGE:
        application.Platform->WallClockSet();
        return 0;
    }
    return ::DefWindowProcA(application.Handle, message, wParam, lParam);
}

LRESULT CALLBACK ApplicationWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    Win32Window* window = message == WM_NCCREATE ? Attach(hwnd, lParam) : RecordOf(hwnd);
    if (window == nullptr) {
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Detach(*window);
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return HandleApplicationMessage(*window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon,
                         std::string& error) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    if (::RegisterClassExA(&windowClass) == 0) {
        error = std::string("cannot register the window class ") + name + " (error " +
                std::to_string(::GetLastError()) + ")";
        return false;
    }
    return true;
}

} // namespace

// Every window shows the application icon MAINICON; the system takes the
// small one from the same resource.
bool RegisterWindowClasses(HINSTANCE instance, std::string& error) {
    HICON icon = ::LoadIconA(instance, "MAINICON");
    if (icon == nullptr) {
        icon = ::LoadIconA(nullptr, IDI_APPLICATION);
    }
    return RegisterWindowClass(instance, ApplicationClassName, ApplicationWindowProc, icon,
                               error) &&
           RegisterWindowClass(instance, WindowClassName, WindowProc, icon, error) &&
           RegisterWindowClass(instance, MessageWindowClassName, MessageWindowProc, nullptr, error);
}

void UnregisterWindowClasses(HINSTANCE instance) {
    ::UnregisterClassA(MessageWindowClassName, instance);
    ::UnregisterClassA(WindowClassName, instance);
    ::UnregisterClassA(ApplicationClassName, instance);
}

HWND Win32Platform::Create(DWORD exStyle, const char* className, const std::string& title,
                           DWORD style, RECT frame, HWND owner, WindowHandler* handler) {
    auto record = std::make_unique<Win32Window>();
    record->Platform = this;
    record->Handler = handler;
    Win32Window* window = record.get();
    windows_.push_back(std::move(record));
    HWND hwnd = ::CreateWindowExA(exStyle, className, title.c_str(), style, frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top, owner,
                                  nullptr, instance_, window);
    if (hwnd == nullptr) {
        Forget(window);
    }
    return hwnd;
}

// NOTE: The taskbar shows a button for a visible top-level window that has
// no owner and is not a tool window; the windows it owns get none. So the
// application window is a real popup with caption, system menu and
// minimise box, but of zero size: made visible with the first window of the
// program, it shows nothing but its button, with the title and MAINICON.
// Minimising it hides the owned windows and restoring it brings them back.
// Under Wine it is an undecorated 1 x 1 X window at the centre of the
// screen, under the clock window, and the one X client of the program
// without _NET_WM_STATE_SKIP_TASKBAR, which Wine gives to owned windows.
WindowHandle Win32Platform::CreateApplicationWindow(const std::string& title) {
    const Size screen = GetScreenSize();
    const POINT centre{screen.Width / 2, screen.Height / 2};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;
    applicationWindow_ = Create(0, ApplicationClassName, title, style,
                                {centre.x, centre.y, centre.x, centre.y}, nullptr, nullptr);
    return ToHandle(applicationWindow_);
}

WindowHandle Win32Platform::CreateFormWindow(const WindowStyle& style, WindowHandler& handler) {
    DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    windowStyle |= style.SystemMenu ? WS_SYSMENU : 0;
    windowStyle |= style.MinimizeBox ? WS_MINIMIZEBOX : 0;
    windowStyle |= style.MaximizeBox ? WS_MAXIMIZEBOX : 0;
    windowStyle |= style.Sizeable ? WS_THICKFRAME : 0;
    const DWORD exStyle = style.TopMost ? WS_EX_TOPMOST : 0;
    RECT frame{0, 0, style.ClientSize.Width, style.ClientSize.Height};
    ::AdjustWindowRectEx(&frame, windowStyle, FALSE, exStyle);
    ::OffsetRect(&frame, style.Position.X - frame.left, style.Position.Y - frame.top);
    return ToHandle(Create(exStyle, WindowClassName, style.Caption, windowStyle, frame,
                           ToHwnd(style.Owner), &handler));
}

// A zero-size tool window that is never shown: it has no taskbar button and
// receives the timer messages.
WindowHandle Win32Platform::CreateMessageWindow(WindowHandler& handler) {
    return ToHandle(Create(WS_EX_TOOLWINDOW, MessageWindowClassName, "", WS_POPUP, {0, 0, 0, 0},
                           nullptr, &handler));
}

void Win32Platform::DestroyWindow(WindowHandle window) { ::DestroyWindow(ToHwnd(window)); }

void Win32Platform::ShowWindow(WindowHandle window, ShowCommand command) {
    HWND hwnd = ToHwnd(window);
    if (applicationWindow_ != nullptr && hwnd != applicationWindow_ &&
        ::GetWindow(hwnd, GW_OWNER) == applicationWindow_) {
        ShowOwnedWindow(hwnd, command);
        return;
    }
    ::ShowWindow(hwnd, ToShowCommand(command));
}

// A window of the application minimises and restores with the application
// window, which shows its button from the first showing on.
void Win32Platform::ShowOwnedWindow(HWND window, ShowCommand command) {
    Win32Window* record = RecordOf(window);
    HWND application = applicationWindow_;
    if (command == ShowCommand::Hide) {
        record->ShowOnRestore = false;
        ::ShowWindow(window, SW_HIDE);
    } else if (command == ShowCommand::Minimized) {
        record->ShowOnRestore = record->ShowOnRestore || !::IsWindowVisible(window);
        ::ShowWindow(application,
                     ::IsWindowVisible(application) ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
    } else {
        if (::IsIconic(application)) {
            ::ShowWindow(application, SW_RESTORE);
        } else if (!::IsWindowVisible(application)) {
            ::ShowWindow(application, SW_SHOWNOACTIVATE);
        }
        record->ShowOnRestore = false;
        ::ShowWindow(window, ToShowCommand(command));
    }
}

void Win32Platform::ApplicationRestored() {
    for (const auto& window : windows_) {
        if (window->ShowOnRestore) {
            window->ShowOnRestore = false;
            ::ShowWindow(window->Handle, SW_SHOWNORMAL);
        }
    }
}

void Win32Platform::SetWindowPosition(WindowHandle window, Point position) {
    ::SetWindowPos(ToHwnd(window), nullptr, position.X, position.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetClientSize(WindowHandle window, Size client) {
    const RECT frame = FrameOf(ToHwnd(window));
    ::SetWindowPos(ToHwnd(window), nullptr, 0, 0, client.Width + frame.right - frame.left,
                   client.Height + frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Size Win32Platform::GetClientSize(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    if (::IsIconic(hwnd)) {
        const RECT outer = RestoredWindowRect(hwnd);
        const RECT frame = FrameOf(hwnd);
        return {(outer.right - outer.left) - (frame.right - frame.left),
                (outer.bottom - outer.top) - (frame.bottom - frame.top)};
    }
    RECT client{};
    ::GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

Size Win32Platform::GetWindowSize(WindowHandle window) {
    const RECT outer = RestoredWindowRect(ToHwnd(window));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

} // namespace platform::win32
