#pragma once

// What the process holds of GDI, of USER and of memory, read from Windows'
// own tables and from the kernel, never from the backend's bookkeeping.
// Taking the figures allocates nothing, so that it does not change the next
// ones.

#include <cstddef>

namespace soak {

// More timers than the program could ever hold.
inline constexpr long kMostTimers = 64;

struct Win32Figures {
    long Tick = 0;
    // Live entries of the process's GDI handle table.
    long GdiObjects = -1;
    // The index part of a pen made and deleted now: GDI hands out the slot
    // freed last, so a leak shows as a climbing index.
    long GdiFreshIndex = -1;
    // Windows of the process in the USER handle table.
    long Windows = -1;
    // Menus, cursors and icons of the process in the USER handle table.
    long MenusAndIcons = -1;
    // Distinct timers (window, id) whose WM_TIMER left the queue since the
    // previous figures; kMostTimers + 1 stands for more than kMostTimers.
    long Timers = -1;
    // Resident and private memory of the process (under Wine: VmRSS and
    // RssAnon + VmSwap of the Linux process), in kB.
    long ResidentKb = -1;
    long PrivateKb = -1;
    // Bytes in use on the process's heaps; -1 when a heap cannot be walked.
    long long HeapBytes = -1;
};

// Starts watching the messages of this thread for timers; false when the
// hook cannot be set.
bool StartTimerWatch();
void StopTimerWatch();

Win32Figures TakeFigures(long tick);

// Whether the GDI count sees objects made now: the table is read by index
// alone, which a Windows other than Wine's may refuse.
bool GdiCountSeesNewObjects();

} // namespace soak
