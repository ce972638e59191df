#include "Win32ResourceProbe.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The USER table is the Wine server's, shared by every process of the
// prefix: only the windows of this one count.
long CountWindows() {
    const DWORD self = ::GetCurrentProcessId();
    long count = 0;
    for (std::uintptr_t index = kFirstUserHandle; index < kHandleIndices; index += 2) {
        HWND window = reinterpret_cast<HWND>(index);
        DWORD owner = 0;
        if (::IsWindow(window) && ::GetWindowThreadProcessId(window, &owner) != 0 &&
            owner == self) {
            ++count;
        }
    }
    return count;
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

long FreshUserIndex() {
    HMENU menu = ::CreateMenu();
    if (menu == nullptr) {
        return -1;
    }
    const long index = LOWORD(reinterpret_cast<std::uintptr_t>(menu));
    ::DestroyMenu(menu);
    return index;
}

// --- Timers: every WM_TIMER that leaves the queue, through a hook ---

using TimerKey = std::pair<HWND, WPARAM>;
// More timers than the program could ever hold; a count above it reads as
// all of them and more.
constexpr std::size_t kTimerSlots = 64;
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
    const long count = g_timersOverflowed ? static_cast<long>(kTimerSlots) + 1
                                          : static_cast<long>(g_timersSeenCount);
    g_timersSeenCount = 0;
    g_timersOverflowed = false;
    return count;
}

// --- Memory ---

long KilobytesAfter(const char* text, const char* field) {
    const char* found = std::strstr(text, field);
    return found == nullptr ? -1 : std::strtol(found + std::strlen(field), nullptr, 10);
}

// The kernel's figures of the Linux process that Wine runs the program in,
// through Wine's drive Z: (the root). Wine's GetProcessMemoryInfo derives
// its figures from the same source, with a meaning of "private" that
// differs between Wine versions; this file says what it counts.
void ReadProcessMemory(Win32Figures& figures) {
    static std::array<char, 4096> text{};
    HANDLE file =
        ::CreateFileA("Z:\\proc\\self\\smaps_rollup", GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD length = 0;
    const BOOL read =
        ::ReadFile(file, text.data(), static_cast<DWORD>(text.size() - 1), &length, nullptr);
    ::CloseHandle(file);
    if (!read) {
        return;
    }
    text[length] = '\0';
    figures.ResidentKb = KilobytesAfter(text.data(), "\nRss:");
    const long clean = KilobytesAfter(text.data(), "\nPrivate_Clean:");
    const long dirty = KilobytesAfter(text.data(), "\nPrivate_Dirty:");
    figures.PrivateKb = clean < 0 || dirty < 0 ? -1 : clean + dirty;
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
    figures.Windows = CountWindows();
    figures.UserFreshIndex = FreshUserIndex();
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
