#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// The system applies changes of the time and of the time zone at once.
LocalTime Win32Platform::GetLocalTime() {
    SYSTEMTIME time{};
    ::GetLocalTime(&time);
    return {time.wYear,   time.wMonth,  time.wDay,         time.wHour,
            time.wMinute, time.wSecond, time.wMilliseconds};
}

} // namespace platform::win32
