#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <limits>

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
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

// Timers of whole seconds come just after the wall clock's second
// boundaries, which WM_TIMER knows nothing of: the backend runs them.
bool OnDeadlinesOfOurOwn(unsigned milliseconds) {
    return (milliseconds > 0 && milliseconds % 1000 == 0) ||
           (kTimerFloorMs < USER_TIMER_MINIMUM && milliseconds < USER_TIMER_MINIMUM);
}

std::int64_t MonotonicNow() {
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    const LONGLONG perSecond = std::max<LONGLONG>(frequency.QuadPart, 1);
    return counter.QuadPart / perSecond * TimerTable::kSecond +
           counter.QuadPart % perSecond * TimerTable::kSecond / perSecond;
}

// The clock that GetLocalTime reads, so that a tick after a boundary reads
// the new second: seconds and nanoseconds since 1601.
TimerClocks ClocksNow() {
    FILETIME wall{};
    const std::int64_t monotonic = MonotonicNow();
    ::GetSystemTimeAsFileTime(&wall);
    const auto ticks = static_cast<std::int64_t>(
        ULARGE_INTEGER{{wall.dwLowDateTime, wall.dwHighDateTime}}.QuadPart);
    return {monotonic, ticks / 10'000'000, ticks % 10'000'000 * 100};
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
    deadlineTimers_.Kill(window, id);
    if (OnDeadlinesOfOurOwn(milliseconds)) {
        // As SetTimer fails for a window that is gone.
        if (!::IsWindow(hwnd)) {
            return false;
        }
        ::KillTimer(hwnd, timerId);
        const std::int64_t interval =
            std::int64_t{std::max(milliseconds, kTimerFloorMs)} * kNanosecondsPerMillisecond;
        return deadlineTimers_.Set(window, id, interval, MonotonicNow());
    }
    return ::SetTimer(hwnd, timerId, milliseconds, nullptr) != 0;
}

void Win32Platform::KillTimer(WindowHandle window, int id) {
    deadlineTimers_.Kill(window, id);
    ::KillTimer(ToHwnd(window), static_cast<UINT_PTR>(id));
}

// While the application is minimised nobody sees a tick: the timers on the
// second are held, and the program sleeps until a message comes.
void Win32Platform::HoldTimersWhileUnseen() {
    const bool unseen = applicationWindow_ != nullptr && ::IsIconic(applicationWindow_);
    if (unseen != deadlineTimers_.Held()) {
        deadlineTimers_.Hold(unseen, ClocksNow());
    }
}

void Win32Platform::WallClockSet() { deadlineTimers_.WallClockSet(ClocksNow()); }

// Posts the WM_TIMER of the earliest timer that is due, once the queue is
// empty, so that it leaves the queue as Windows' own does: low in priority,
// through PeekMessage and its hooks.
bool Win32Platform::PostDueTimer() {
    HoldTimersWhileUnseen();
    const std::optional<TimerTable::Expiry> due = deadlineTimers_.TakeDue(ClocksNow());
    return due &&
           ::PostMessageA(ToHwnd(due->Window), WM_TIMER, static_cast<WPARAM>(due->Id), 0) != 0;
}

DWORD Win32Platform::MillisecondsToNextDeadline() {
    HoldTimersWhileUnseen();
    const std::optional<std::int64_t> next = deadlineTimers_.NextDeadline();
    if (!next) {
        return INFINITE;
    }
    const std::int64_t nanoseconds = std::max<std::int64_t>(*next - MonotonicNow(), 0);
    return static_cast<DWORD>(std::min<std::int64_t>(
        (nanoseconds + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond,
        std::numeric_limits<DWORD>::max() - 1));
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
    const DWORD timeout = MillisecondsToNextDeadline();
    if (timeout == INFINITE) {
        ::WaitMessage();
        return;
    }
    // cppcheck-suppress nullPointer ; with no handles the array is not read
    ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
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
