#include "platform/null/NullPlatform.h"

#include <cstdlib>
#include <memory>

#include "platform/EmbeddedResources.h"

namespace platform::null {

// A device context that draws nothing and logs every call with the state in
// force at the time.
class NullPlatform::NullDC : public DeviceContext {
public:
    NullDC(NullPlatform& owner, WindowHandle window, bool inPaint)
        : FOwner(owner), FWindow(window), FInPaint(inPaint) {}

    void SelectPen(const PenDesc& pen) override {
        FPen = pen;
        Log("SelectPen", {static_cast<int>(pen.Color), pen.Width});
    }
    void SelectBrush(const BrushDesc& brush) override {
        FBrush = brush;
        Log("SelectBrush", {static_cast<int>(brush.Color)});
    }
    void SelectFont(const FontDesc& font) override {
        FFont = font;
        Log("SelectFont", {font.Height}, font.Name);
    }
    void SetTextColor(ColorRef color) override {
        FTextColor = color;
        Log("SetTextColor", {static_cast<int>(color)});
    }
    void SetBkColor(ColorRef color) override {
        FBkColor = color;
        Log("SetBkColor", {static_cast<int>(color)});
    }
    void SetBkMode(BackgroundMode mode) override {
        FBkMode = mode;
        Log("SetBkMode", {static_cast<int>(mode)});
    }
    void Ellipse(int x1, int y1, int x2, int y2) override { Log("Ellipse", {x1, y1, x2, y2}); }
    void WriteText(int x, int y, std::string_view text) override { Log("TextOut", {x, y}, text); }
    void MoveTo(int x, int y) override { Log("MoveTo", {x, y}); }
    void LineTo(int x, int y) override { Log("LineTo", {x, y}); }
    void FillRect(const Rect& r) override { Log("FillRect", {r.Left, r.Top, r.Right, r.Bottom}); }
    Size TextExtent(std::string_view text) override { return FOwner.Measure(FFont, text); }

private:
    void Log(const char* op, std::vector<int> args, std::string_view text = {}) {
        FOwner.Calls.push_back({op, std::move(args), std::string(text), FWindow, FInPaint, FPen,
                                FBrush, FFont, FTextColor, FBkColor, FBkMode});
    }

    NullPlatform& FOwner;
    WindowHandle FWindow;
    bool FInPaint;
    // The defaults of a fresh GDI context.
    PenDesc FPen{0x000000, 1, PenStyle::Solid};
    BrushDesc FBrush{0xFFFFFF, BrushStyle::Solid};
    FontDesc FFont{"System", 16, true, false, false, false, 1};
    ColorRef FTextColor = 0x000000;
    ColorRef FBkColor = 0xFFFFFF;
    BackgroundMode FBkMode = BackgroundMode::Opaque;
};

NullPlatform::NullPlatform() {
    Measure = [](const FontDesc& font, std::string_view text) {
        const int height = font.Height < 0 ? -font.Height : font.Height;
        return Size{static_cast<int>(text.size()) * ((height + 1) / 2), height + 2};
    };
    OnWait = [this] { PostQuitMessage(0); };
}

std::vector<WindowHandle> NullPlatform::Windows() const {
    std::vector<WindowHandle> handles;
    for (const auto& [handle, state] : FWindows) {
        handles.push_back(handle);
    }
    return handles;
}

WindowHandle NullPlatform::Add(WindowState state) {
    const WindowHandle handle = FNextHandle++;
    FWindows.emplace(handle, std::move(state));
    return handle;
}

WindowHandle NullPlatform::CreateApplicationWindow(const std::string& title) {
    WindowState state;
    state.Style.Caption = title;
    state.IsApplicationWindow = true;
    return Add(std::move(state));
}

WindowHandle NullPlatform::CreateFormWindow(const WindowStyle& style, WindowHandler& handler) {
    WindowState state;
    state.Style = style;
    state.Handler = &handler;
    state.Position = style.Position;
    state.Client = style.ClientSize;
    state.RestoredClient = style.ClientSize;
    return Add(std::move(state));
}

WindowHandle NullPlatform::CreateMessageWindow(WindowHandler& handler) {
    WindowState state;
    state.Handler = &handler;
    state.IsMessageWindow = true;
    return Add(std::move(state));
}

void NullPlatform::DestroyWindow(WindowHandle window) {
    WindowState& state = State(window);
    state.Destroyed = true;
    state.Visible = false;
    state.Handler = nullptr;
    std::erase_if(Timers, [&](const auto& timer) { return timer.first.first == window; });
    std::erase_if(FQueue, [&](const Message& m) { return m.Window == window; });
}

void NullPlatform::Resize(WindowHandle window, Size client) {
    WindowState& state = State(window);
    if (state.Client == client) {
        return;
    }
    state.Client = client;
    if (state.Handler != nullptr) {
        state.Handler->Resized(client);
    }
}

void NullPlatform::ShowWindow(WindowHandle window, ShowCommand command) {
    WindowState& state = State(window);
    state.Shows.push_back(command);
    state.Visible = command != ShowCommand::Hide;
    state.Minimized = command == ShowCommand::Minimized;
    if (command == ShowCommand::Maximized && !state.Maximized) {
        state.Maximized = true;
        state.RestoredClient = state.Client;
        Resize(window, {ScreenSize.Width - FrameExtents.Left - FrameExtents.Right,
                        ScreenSize.Height - FrameExtents.Top - FrameExtents.Bottom});
    }
    if (state.Visible && !state.Minimized) {
        Post(MessageKind::Paint, window);
    }
}

void NullPlatform::SetWindowPosition(WindowHandle window, Point position) {
    State(window).Position = position;
}

// As Windows sends WM_SIZE, the handler hears of the change at once.
void NullPlatform::SetClientSize(WindowHandle window, Size client) { Resize(window, client); }

Size NullPlatform::GetClientSize(WindowHandle window) { return State(window).Client; }

Size NullPlatform::GetWindowSize(WindowHandle window) {
    const Size client = State(window).Client;
    return {client.Width + FrameExtents.Left + FrameExtents.Right,
            client.Height + FrameExtents.Top + FrameExtents.Bottom};
}

DeviceContext* NullPlatform::GetDC(WindowHandle window) {
    if (RefuseDeviceContexts) {
        return nullptr;
    }
    ++FOpenContexts;
    return new NullDC(*this, window, false);
}

void NullPlatform::ReleaseDC(WindowHandle, DeviceContext* dc) {
    --FOpenContexts;
    delete dc;
}

bool NullPlatform::SetTimer(WindowHandle window, int id, unsigned milliseconds) {
    ++SetTimerCalls;
    if (RefuseTimers) {
        return false;
    }
    Timers[{window, id}] = milliseconds;
    return true;
}

void NullPlatform::KillTimer(WindowHandle window, int id) {
    ++KillTimerCalls;
    Timers.erase({window, id});
}

void NullPlatform::ElapseTimers() {
    for (const auto& [key, interval] : Timers) {
        Post(MessageKind::Timer, key.first, key.second);
    }
}

void NullPlatform::Post(MessageKind kind, WindowHandle window, std::intptr_t param) {
    Message message;
    message.Kind = kind;
    message.Window = window;
    message.Param = param;
    FQueue.push_back(message);
}

bool NullPlatform::TakeMessage(Message& message) {
    if (!FQueue.empty()) {
        message = FQueue.front();
        FQueue.pop_front();
        return true;
    }
    if (FQuitPosted) {
        FQuitPosted = false;
        message = {};
        message.Kind = MessageKind::Quit;
        message.Param = FQuitCode;
        return true;
    }
    return false;
}

void NullPlatform::WaitMessage() {
    ++WaitCount;
    if (OnWait) {
        OnWait();
    }
}

void NullPlatform::DispatchToHandler(const Message& message) {
    const auto it = FWindows.find(message.Window);
    if (it == FWindows.end() || it->second.Handler == nullptr) {
        return;
    }
    WindowHandler& handler = *it->second.Handler;
    switch (message.Kind) {
    case MessageKind::Paint: {
        NullDC dc(*this, message.Window, true);
        handler.Paint(dc);
        break;
    }
    case MessageKind::Resize:
        handler.Resized(it->second.Client);
        break;
    case MessageKind::Close:
        if (it->second.Enabled) {
            handler.CloseRequested();
        }
        break;
    case MessageKind::Timer:
        handler.Timer(static_cast<int>(message.Param));
        break;
    default:
        break;
    }
}

void NullPlatform::DispatchAll() {
    Message message;
    while (TakeMessage(message)) {
        if (message.Kind == MessageKind::Quit) {
            FQuitPosted = true;
            FQuitCode = static_cast<int>(message.Param);
            return;
        }
        DispatchToHandler(message);
    }
}

void NullPlatform::PostQuitMessage(int exitCode) {
    FQuitPosted = true;
    FQuitCode = exitCode;
}

// The box's own loop runs the hook; the program's other windows take no
// input meanwhile.
int NullPlatform::ShowMessageBox(WindowHandle owner, const std::string& text,
                                 const std::string& caption, unsigned flags) {
    MessageBoxes.push_back({owner, text, caption, flags});
    std::vector<WindowHandle> disabled;
    for (auto& [handle, state] : FWindows) {
        if (state.Enabled && !state.IsMessageWindow && !state.Destroyed) {
            state.Enabled = false;
            disabled.push_back(handle);
        }
    }
    if (WhileMessageBox) {
        WhileMessageBox();
    }
    for (WindowHandle handle : disabled) {
        State(handle).Enabled = true;
    }
    return messagebox::IdOk;
}

LocalTime NullPlatform::GetLocalTime() {
    ++LocalTimeReads;
    if (!Times.empty()) {
        FLastTime = Times.front();
        Times.pop_front();
    }
    return FLastTime;
}

std::optional<std::string_view> NullPlatform::FindResourceBytes(std::string_view name) {
    const auto it = ResourceOverrides.find(name);
    if (it != ResourceOverrides.end()) {
        if (!it->second) {
            return std::nullopt;
        }
        return std::string_view(*it->second);
    }
    return FindEmbeddedResource(name);
}

} // namespace platform::null
