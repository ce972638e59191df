#include "platform/win32/win32_platform.h"

#include <algorithm>

// Windows raises timer intervals below USER_TIMER_MINIMUM (10 ms) to it. A
// test build that must tick faster (the soak) sets a lower floor; intervals
// under 10 ms then run on the backend's own deadlines, with WM_TIMER's rules:
// drift-free, late ticks coalesce, and none while other messages wait.
#ifndef CLOCK_WIN32_TIMER_FLOOR_MS
#define CLOCK_WIN32_TIMER_FLOOR_MS USER_TIMER_MINIMUM
#endif

namespace platform::win32 {

namespace {

constexpr unsigned kTimerFloorMs = CLOCK_WIN32_TIMER_FLOOR_MS;

LONGLONG Now() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

bool EarlierDue(const Win32DeadlineTimer& a, const Win32DeadlineTimer& b) { return a.Due < b.Due; }

LONGLONG CountsPerMillisecond() {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return std::max<LONGLONG>(frequency.QuadPart / 1000, 1);
}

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
    HWND hwnd = ToHwnd(window);
    const auto timerId = static_cast<UINT_PTR>(id);
    ForgetDeadlineTimer(hwnd, timerId);
    if constexpr (kTimerFloorMs < USER_TIMER_MINIMUM) {
        if (milliseconds < USER_TIMER_MINIMUM) {
            ::KillTimer(hwnd, timerId);
            const LONGLONG interval =
                std::max(milliseconds, kTimerFloorMs) * CountsPerMillisecond();
            deadlineTimers_.push_back({hwnd, timerId, interval, Now() + interval});
            return true;
        }
    }
    return ::SetTimer(hwnd, timerId, milliseconds, nullptr) != 0;
}

void Win32Platform::KillTimer(WindowHandle window, int id) {
    ForgetDeadlineTimer(ToHwnd(window), static_cast<UINT_PTR>(id));
    ::KillTimer(ToHwnd(window), static_cast<UINT_PTR>(id));
}

void Win32Platform::ForgetDeadlineTimer(HWND window, UINT_PTR id) {
    std::erase_if(deadlineTimers_, [&](const Win32DeadlineTimer& timer) {
        return timer.Window == window && timer.Id == id;
    });
}

// Posts the WM_TIMER of the earliest timer that is due, once the queue is
// empty, so that it leaves the queue as Windows' own does: low in priority,
// through PeekMessage and its hooks. Its next deadline follows the last one,
// past any it missed. A timer whose window is gone goes with it.
bool Win32Platform::PostDueTimer() {
    std::erase_if(deadlineTimers_,
                  [](const Win32DeadlineTimer& timer) { return !::IsWindow(timer.Window); });
    const auto due = std::min_element(deadlineTimers_.begin(), deadlineTimers_.end(), EarlierDue);
    const LONGLONG now = Now();
    if (due == deadlineTimers_.end() || due->Due > now) {
        return false;
    }
    due->Due += ((now - due->Due) / due->Interval + 1) * due->Interval;
    return ::PostMessageA(due->Window, WM_TIMER, due->Id, 0) != 0;
}

DWORD Win32Platform::MillisecondsToNextDeadline() const {
    const auto next = std::min_element(deadlineTimers_.begin(), deadlineTimers_.end(), EarlierDue);
    const LONGLONG counts = std::max<LONGLONG>(next->Due - Now(), 0);
    const LONGLONG perMillisecond = CountsPerMillisecond();
    return static_cast<DWORD>((counts + perMillisecond - 1) / perMillisecond);
}

bool Win32Platform::TakeMessage(Message& message) {
    MSG msg{};
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) &&
        (!PostDueTimer() || !::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))) {
        return false;
    }
    Pack(msg, message);
    return true;
}

void Win32Platform::WaitMessage() {
    if (deadlineTimers_.empty()) {
        ::WaitMessage();
        return;
    }
    // cppcheck-suppress nullPointer ; with no handles the array is not read
    ::MsgWaitForMultipleObjectsEx(0, nullptr, MillisecondsToNextDeadline(), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
}

void Win32Platform::DispatchToHandler(const Message& message) {
    const MSG msg = Unpack(message);
    if (msg.message == WM_QUIT) {
        return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
}

void Win32Platform::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

} // namespace platform::win32
