#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// The flags and results go to and from MessageBoxA as they are.
static_assert(messagebox::Ok == MB_OK && messagebox::IconError == MB_ICONERROR &&
              messagebox::IdOk == IDOK);

namespace {

// MessageBoxA disables only its owner; the other top-level windows of the
// thread that take input are disabled while it is open.
struct TaskWindows {
    HWND Owner = nullptr;
    std::vector<HWND> Disabled;
};

BOOL CALLBACK DisableTaskWindow(HWND window, LPARAM context) {
    auto& task = *reinterpret_cast<TaskWindows*>(context);
    if (window != task.Owner && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        task.Disabled.push_back(window);
    }
    return TRUE;
}

TaskWindows DisableTaskWindows(HWND owner) {
    TaskWindows task{owner, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableTaskWindow, reinterpret_cast<LPARAM>(&task));
    return task;
}

void EnableTaskWindows(const TaskWindows& task) {
    for (HWND window : task.Disabled) {
        ::EnableWindow(window, TRUE);
    }
}

} // namespace

int Win32Platform::ShowMessageBox(WindowHandle owner, const std::string& text,
                                  const std::string& caption, unsigned flags) {
    HWND active = ::GetActiveWindow();
    const TaskWindows task = DisableTaskWindows(ToHwnd(owner));
    const int result = ::MessageBoxA(ToHwnd(owner), text.c_str(), caption.c_str(), flags);
    EnableTaskWindows(task);
    if (active != nullptr && ::IsWindow(active)) {
        ::SetActiveWindow(active);
    }
    return result;
}

} // namespace platform::win32
