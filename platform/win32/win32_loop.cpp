#include "platform/win32/win32_platform.h"

namespace platform {

namespace {

MessageKind KindOf(UINT message) {
    switch (message) {
    case WM_QUIT:
        return MessageKind::Quit;
    case WM_PAINT:
        return MessageKind::Paint;
    case WM_CLOCK_RESIZED:
        return MessageKind::Resize;
    case WM_CLOSE:
        return MessageKind::Close;
    case WM_TIMER:
        return MessageKind::Timer;
    default:
        return MessageKind::Other;
    }
}

// Data holds the MSG: the message and its time, both parameters, and the
// cursor position; the window is in Message::Window.
void Pack(const MSG& msg, Message& message) {
    message.Kind = KindOf(msg.message);
    message.Window = ToHandle(msg.hwnd);
    message.Param = static_cast<std::intptr_t>(msg.wParam);
    message.Data[0] = msg.message | static_cast<std::uintptr_t>(msg.time) << 32;
    message.Data[1] = msg.wParam;
    message.Data[2] = static_cast<std::uintptr_t>(msg.lParam);
    message.Data[3] = static_cast<std::uint32_t>(msg.pt.x) |
                      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(msg.pt.y)) << 32;
}

MSG Unpack(const Message& message) {
    MSG msg{};
    msg.hwnd = ToHwnd(message.Window);
    msg.message = static_cast<UINT>(message.Data[0] & 0xFFFFFFFF);
    msg.time = static_cast<DWORD>(message.Data[0] >> 32);
    msg.wParam = message.Data[1];
    msg.lParam = static_cast<LPARAM>(message.Data[2]);
    msg.pt.x = static_cast<LONG>(static_cast<std::int32_t>(message.Data[3] & 0xFFFFFFFF));
    msg.pt.y = static_cast<LONG>(static_cast<std::int32_t>(message.Data[3] >> 32));
    return msg;
}

} // namespace

bool Win32Platform::SetTimer(WindowHandle window, int id, unsigned milliseconds) {
    return ::SetTimer(ToHwnd(window), static_cast<UINT_PTR>(id), milliseconds, nullptr) != 0;
}

void Win32Platform::KillTimer(WindowHandle window, int id) {
    ::KillTimer(ToHwnd(window), static_cast<UINT_PTR>(id));
}

bool Win32Platform::PeekMessage(Message& message) {
    MSG msg{};
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    Pack(msg, message);
    return true;
}

void Win32Platform::WaitMessage() { ::WaitMessage(); }

void Win32Platform::DispatchMessage(const Message& message) {
    const MSG msg = Unpack(message);
    if (msg.message == WM_QUIT) {
        return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
}

void Win32Platform::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

} // namespace platform
