#include "Win32ResourceProbe.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After <windows.h>, which it needs.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace soak {

namespace {

// GDI and USER handles carry a table index in their low 16 bits and a reuse
// count above. NOTE: Wine's GetGuiResources always answers 0; its tables do
// take a handle of index alone (reuse count 0) for whatever lives at that
// index, so reading every index counts what is alive. USER indices are
// even, from 0x20.
constexpr std::uintptr_t kHandleIndices = 0x10000;
constexpr std::uintptr_t kFirstUserHandle = 0x20;

long CountGdiObjects() {
    long count = 0;
    for (std::uintptr_t index = 0; index < kHandleIndices; ++index) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) {
            ++count;
        }
    }
    return count;
}

// A valid cursor or icon of this process comes back; nothing is made. In
// user32 of Windows and of Wine, though no header declares it.
extern "C" HCURSOR WINAPI GetCursorFrameInfo(HCURSOR cursor, DWORD reserved, DWORD step,
                                             DWORD* rate, DWORD* steps);

bool IsCursorOrIcon(std::uintptr_t index) {
    DWORD rate = 0;
    DWORD steps = 0;
    return GetCursorFrameInfo(reinterpret_cast<HCURSOR>(index), 0, 0, &rate, &steps) != nullptr;
}

// The USER table is the Wine server's, shared by every process of the
// prefix: only the objects of this one count. Menus, cursors and icons are
// known to their own process alone.
void CountUserObjects(Win32Figures& figures) {
    const DWORD self = ::GetCurrentProcessId();
    figures.Windows = 0;
    figures.MenusAndIcons = 0;
    for (std::uintptr_t index = kFirstUserHandle; index < kHandleIndices; index += 2) {
        HWND window = reinterpret_cast<HWND>(index);
        DWORD owner = 0;
        if (::IsWindow(window)) {
            if (::GetWindowThreadProcessId(window, &owner) != 0 && owner == self) {
                ++figures.Windows;
            }
        } else if (::IsMenu(reinterpret_cast<HMENU>(index)) || IsCursorOrIcon(index)) {
            ++figures.MenusAndIcons;
        }
    }
}

long FreshGdiIndex() {
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    if (pen == nullptr) {
        return -1;
    }
    const long index = LOWORD(reinterpret_cast<std::uintptr_t>(pen));
    ::DeleteObject(pen);
    return index;
}

// --- Timers: every WM_TIMER that leaves the queue, through a hook ---

using TimerKey = std::pair<HWND, WPARAM>;
constexpr auto kTimerSlots = static_cast<std::size_t>(kMostTimers);
std::array<TimerKey, kTimerSlots> g_timersSeen{};
std::size_t g_timersSeenCount = 0;
bool g_timersOverflowed = false;
HHOOK g_hook = nullptr;

void NoteTimer(HWND window, WPARAM id) {
    const TimerKey key{window, id};
    const auto seen = g_timersSeen.begin() + static_cast<std::ptrdiff_t>(g_timersSeenCount);
    if (std::find(g_timersSeen.begin(), seen, key) != seen) {
        return;
    }
    if (g_timersSeenCount == kTimerSlots) {
        g_timersOverflowed = true;
        return;
    }
    g_timersSeen[g_timersSeenCount++] = key;
}

LRESULT CALLBACK WatchMessage(int code, WPARAM removed, LPARAM data) {
    if (code == HC_ACTION && removed == PM_REMOVE) {
        const MSG& msg = *reinterpret_cast<const MSG*>(data);
        if (msg.message == WM_TIMER) {
            NoteTimer(msg.hwnd, msg.wParam);
        }
    }
    return ::CallNextHookEx(g_hook, code, removed, data);
}

long TakeTimerCount() {
    const long count = g_timersOverflowed ? kMostTimers + 1 : static_cast<long>(g_timersSeenCount);
    g_timersSeenCount = 0;
    g_timersOverflowed = false;
    return count;
}

// --- Memory ---

// NOTE: Under Wine, WorkingSetSize is the process's VmRSS and PagefileUsage
// its RssAnon + VmSwap (/proc/self/status, read by Wine's ntdll inside the
// process), the Linux figures of resident and of private memory; on Windows
// PagefileUsage is the private commit. Wine leaves PrivateUsage at 0. A
// file under Z:\proc\self would be the Wine server's: the server opens it.
void ReadProcessMemory(Win32Figures& figures) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) {
        return;
    }
    figures.ResidentKb = static_cast<long>(counters.WorkingSetSize / 1024);
    figures.PrivateKb = static_cast<long>(counters.PagefileUsage / 1024);
}

long long BusyBytesOf(HANDLE heap) {
    if (!::HeapLock(heap)) {
        return -1;
    }
    long long bytes = 0;
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
            bytes += entry.cbData;
        }
    }
    const bool walked = ::GetLastError() == ERROR_NO_MORE_ITEMS;
    ::HeapUnlock(heap);
    return walked ? bytes : -1;
}

long long HeapBytesInUse() {
    static std::array<HANDLE, 64> heaps{};
    const DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count == 0 || count > heaps.size()) {
        return -1;
    }
    long long total = 0;
    for (DWORD i = 0; i < count; ++i) {
        const long long bytes = BusyBytesOf(heaps[i]);
        if (bytes < 0) {
            return -1;
        }
        total += bytes;
    }
    return total;
}

} // namespace

bool StartTimerWatch() {
    g_hook = ::SetWindowsHookExA(WH_GETMESSAGE, WatchMessage, nullptr, ::GetCurrentThreadId());
    return g_hook != nullptr;
}

void StopTimerWatch() {
    if (g_hook != nullptr) {
        ::UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

Win32Figures TakeFigures(long tick) {
    Win32Figures figures;
    figures.Tick = tick;
    figures.GdiObjects = CountGdiObjects();
    figures.GdiFreshIndex = FreshGdiIndex();
    CountUserObjects(figures);
    figures.Timers = TakeTimerCount();
    figures.HeapBytes = HeapBytesInUse();
    ReadProcessMemory(figures);
    return figures;
}

bool GdiCountSeesNewObjects() {
    constexpr int kMade = 10;
    std::array<HPEN, kMade> pens{};
    const long before = CountGdiObjects();
    for (HPEN& pen : pens) {
        pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    }
    const long during = CountGdiObjects();
    for (HPEN pen : pens) {
        ::DeleteObject(pen);
    }
    return during == before + kMade && CountGdiObjects() == before;
}

} // namespace soak
