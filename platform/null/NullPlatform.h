#pragma once

// The headless backend: it keeps real state and records every drawing call,
// with the pen, brush and font in force, so that a test can read a tick back.
// Time, resources, failures and the user's actions are scripted by the test.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::null {

struct DrawCall {
    std::string Op; // "Ellipse", "TextOut", "MoveTo", "LineTo", "FillRect", ...
    std::vector<int> Args;
    std::string Text;
    WindowHandle Window = 0;
    bool InPaint = false;
    PenDesc Pen;
    BrushDesc Brush;
    FontDesc Font;
    ColorRef TextColor = 0;
    ColorRef BkColor = 0;
    BackgroundMode BkMode = BackgroundMode::Opaque;
};

struct MessageBoxCall {
    WindowHandle Owner = 0;
    std::string Text;
    std::string Caption;
    unsigned Flags = 0;
};

struct WindowState {
    WindowStyle Style;
    WindowHandler* Handler = nullptr;
    bool IsMessageWindow = false;
    bool IsApplicationWindow = false;
    bool Visible = false;
    bool Enabled = true;
    bool Minimized = false;
    bool Maximized = false;
    bool Destroyed = false;
    Point Position;
    Size Client;
    Size RestoredClient;
    std::vector<ShowCommand> Shows;
};

class NullPlatform : public Platform {
public:
    NullPlatform();

    // --- What the test scripts ---
    std::deque<LocalTime> Times; // one per GetLocalTime; the last one repeats
    int LocalTimeReads = 0;
    std::map<std::string, std::optional<std::string>, std::less<>> ResourceOverrides;
    bool RefuseTimers = false;
    bool RefuseDeviceContexts = false;
    int StartupShowCommand = startup::ShowDefault;
    std::string ExecutablePath = "/usr/bin/clock";
    Size ScreenSize{1024, 768};
    int PixelsPerInch = 96;
    Rect FrameExtents{4, 23, 4, 4}; // left, top, right, bottom
    // Text metrics of the fonts: by default a cell of |Height| + 2 pixels,
    // (|Height| + 1) / 2 pixels a character.
    std::function<Size(const FontDesc&, std::string_view)> Measure;
    // Runs while a message box is open (the box's own loop).
    std::function<void()> WhileMessageBox;
    // Runs when the loop would block; by default the application quits.
    std::function<void()> OnWait;

    // --- What the test reads back ---
    std::vector<DrawCall> Calls;
    std::vector<MessageBoxCall> MessageBoxes;
    IconImage Icon;
    int WaitCount = 0;
    const WindowState& Window(WindowHandle window) const { return windows_.at(window); }
    std::vector<WindowHandle> Windows() const;
    // Armed timers: (window, id) -> interval.
    std::map<std::pair<WindowHandle, int>, unsigned> Timers;
    int SetTimerCalls = 0;
    int KillTimerCalls = 0;

    // --- The user and the system, scripted ---
    // Queues one tick of every armed timer.
    void ElapseTimers();
    void Post(MessageKind kind, WindowHandle window, std::intptr_t param = 0);
    // Runs every queued message through the handlers.
    void DispatchAll();

    // --- Platform ---
    WindowHandle CreateApplicationWindow(const std::string& title) override;
    void SetApplicationIcon(const IconImage& icon) override { Icon = icon; }
    WindowHandle CreateFormWindow(const WindowStyle& style, WindowHandler& handler) override;
    WindowHandle CreateMessageWindow(WindowHandler& handler) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window, ShowCommand command) override;
    void SetWindowPosition(WindowHandle window, Point position) override;
    void SetClientSize(WindowHandle window, Size client) override;
    Size GetClientSize(WindowHandle window) override;
    Size GetWindowSize(WindowHandle window) override;
    Size GetScreenSize() override { return ScreenSize; }
    int GetLogicalPixelsPerInch() override { return PixelsPerInch; }
    DeviceContext* GetDC(WindowHandle window) override;
    void ReleaseDC(WindowHandle window, DeviceContext* dc) override;
    bool SetTimer(WindowHandle window, int id, unsigned milliseconds) override;
    void KillTimer(WindowHandle window, int id) override;
    bool TakeMessage(Message& message) override;
    void WaitMessage() override;
    void DispatchToHandler(const Message& message) override;
    void PostQuitMessage(int exitCode) override;
    int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                       unsigned flags) override;
    LocalTime GetLocalTime() override;
    int GetStartupShowCommand() override { return StartupShowCommand; }
    std::string GetExecutablePath() override { return ExecutablePath; }
    std::optional<std::string_view> FindResourceBytes(std::string_view name) override;

    int OpenDeviceContexts() const { return openContexts_; }

private:
    class NullDC;
    WindowHandle Add(WindowState state);
    WindowState& State(WindowHandle window) { return windows_.at(window); }
    void Resize(WindowHandle window, Size client);

    std::map<WindowHandle, WindowState> windows_;
    WindowHandle nextHandle_ = 1;
    std::deque<Message> queue_;
    bool quitPosted_ = false;
    int quitCode_ = 0;
    LocalTime lastTime_{2000, 1, 1, 0, 0, 0, 0};
    int openContexts_ = 0;
};

} // namespace platform::null
