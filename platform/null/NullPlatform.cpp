/*
 * Simulates a window system in memory, so that the component layer can run without a display.
 * Windows are table entries; TakeMessage empties a queue and DispatchToHandler passes its messages
 * to the window's handler; drawing is only logged in Calls. Nothing happens by itself:
 * ElapseTimers makes timers fire, WaitMessage runs a hook instead of blocking, and GetLocalTime
 * replays queued times. Size changes reach the handler at once, whereas paints and timers wait in
 * the queue.
 */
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
        : owner_(owner), window_(window), inPaint_(inPaint) {}

    void SelectPen(const PenDesc& pen) override {
        // Stored before logging, so the entry's snapshot already holds the new pen; the other
        // setters keep the same order.
        pen_ = pen;
        Log("SelectPen", {static_cast<int>(pen.Color), pen.Width});
    }
    void SelectBrush(const BrushDesc& brush) override {
        brush_ = brush;
        Log("SelectBrush", {static_cast<int>(brush.Color)});
    }
    void SelectFont(const FontDesc& font) override {
        font_ = font;
        Log("SelectFont", {font.Height}, font.Name);
    }
    void SetTextColor(ColorRef color) override {
        textColor_ = color;
        Log("SetTextColor", {static_cast<int>(color)});
    }
    void SetBkColor(ColorRef color) override {
        bkColor_ = color;
        Log("SetBkColor", {static_cast<int>(color)});
    }
    void SetBkMode(BackgroundMode mode) override {
        bkMode_ = mode;
        Log("SetBkMode", {static_cast<int>(mode)});
    }
    void Ellipse(int x1, int y1, int x2, int y2) override { Log("Ellipse", {x1, y1, x2, y2}); }
    void WriteText(int x, int y, std::string_view text) override { Log("TextOut", {x, y}, text); }
    void MoveTo(int x, int y) override { Log("MoveTo", {x, y}); }
    void LineTo(int x, int y) override { Log("LineTo", {x, y}); }
    void FillRect(const Rect& r) override { Log("FillRect", {r.Left, r.Top, r.Right, r.Bottom}); }
    // Measured with the font selected last, and not logged.
    Size TextExtent(std::string_view text) override { return owner_.Measure(font_, text); }

private:
    void Log(const char* op, std::vector<int> args, std::string_view text = {}) {
        // Copies the text and the whole drawing state, so an entry stays valid after the caller's
        // buffer and this context are gone.
        owner_.Calls.push_back({op, std::move(args), std::string(text), window_, inPaint_, pen_,
                                brush_, font_, textColor_, bkColor_, bkMode_});
    }

    NullPlatform& owner_;
    WindowHandle window_;
    bool inPaint_;
    // The defaults of a fresh GDI context.
    PenDesc pen_{0x000000, 1, PenStyle::Solid};
    BrushDesc brush_{0xFFFFFF, BrushStyle::Solid};
    FontDesc font_{"System", 16, true, false, false, false, 1};
    ColorRef textColor_ = 0x000000;
    ColorRef bkColor_ = 0xFFFFFF;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
};

NullPlatform::NullPlatform() {
    // A made-up metric that depends only on the font height and the byte count: at height -13 a
    // character is (13 + 1) / 2 = 7 wide, so "12" measures 14 x 15.
    Measure = [](const FontDesc& font, std::string_view text) {
        const int height = font.Height < 0 ? -font.Height : font.Height;
        return Size{static_cast<int>(text.size()) * ((height + 1) / 2), height + 2};
    };
    // By default an idle loop ends with exit code 0, where a real backend would block.
    OnWait = [this] { PostQuitMessage(0); };
}

std::vector<WindowHandle> NullPlatform::Windows() const {
    std::vector<WindowHandle> handles;
    // Destroyed windows are listed too, since their entries are kept.
    for (const auto& [handle, state] : windows_) {
        handles.push_back(handle);
    }
    return handles;
}

WindowHandle NullPlatform::Add(WindowState state) {
    // Handles only count up, so a destroyed window's handle is not given out again.
    const WindowHandle handle = nextHandle_++;
    windows_.emplace(handle, std::move(state));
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
    // The entry stays, marked as destroyed. Clearing the handler makes DispatchToHandler ignore
    // the window, and its timers and queued messages go with it, so nothing can call a handler
    // that may no longer exist.
    state.Destroyed = true;
    state.Visible = false;
    state.Handler = nullptr;
    std::erase_if(Timers, [&](const auto& timer) { return timer.first.first == window; });
    std::erase_if(queue_, [&](const Message& m) { return m.Window == window; });
}

void NullPlatform::Resize(WindowHandle window, Size client) {
    WindowState& state = State(window);
    // An unchanged size is not reported, so a handler that sets the same size again from Resized
    // does not recurse.
    if (state.Client == client) {
        return;
    }
    // Stored before the call, so a handler that asks for the client size gets the new one.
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
    // Only the first maximising saves the restored size; a repeat would overwrite it with the
    // maximised one. The client area is the screen less the frame: a screen 1000 wide with side
    // borders of 4 leaves 992.
    if (command == ShowCommand::Maximized && !state.Maximized) {
        state.Maximized = true;
        state.RestoredClient = state.Client;
        Resize(window, {ScreenSize.Width - FrameExtents.Left - FrameExtents.Right,
                        ScreenSize.Height - FrameExtents.Top - FrameExtents.Bottom});
    }
    // Queued after any resize above, so the paint is dispatched with the new size in place.
    if (state.Visible && !state.Minimized) {
        Post(MessageKind::Paint, window);
    }
}

void NullPlatform::SetWindowPosition(WindowHandle window, Point position) {
    State(window).Position = position;
}

// As Windows sends WM_SIZE, the handler hears of the change at once.
void NullPlatform::SetClientSize(WindowHandle window, Size client) { Resize(window, client); }

// Minimising leaves Client alone, so this is still the size the window has when restored.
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
    // Counts contexts handed out and not yet released; a refused request does not count, nor does
    // the context of a paint.
    ++openContexts_;
    return new NullDC(*this, window, false);
}

void NullPlatform::ReleaseDC(WindowHandle, DeviceContext* dc) {
    --openContexts_;
    delete dc;
}

bool NullPlatform::SetTimer(WindowHandle window, int id, unsigned milliseconds) {
    // Refused attempts count as well. Setting an existing window and id pair replaces its
    // interval.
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
    // Queues one message per live timer, whatever its interval; handlers run only on dispatch, and
    // repeated calls pile up messages.
    for (const auto& [key, interval] : Timers) {
        Post(MessageKind::Timer, key.first, key.second);
    }
}

void NullPlatform::Post(MessageKind kind, WindowHandle window, std::intptr_t param) {
    Message message;
    message.Kind = kind;
    message.Window = window;
    message.Param = param;
    queue_.push_back(message);
}

bool NullPlatform::TakeMessage(Message& message) {
    if (!queue_.empty()) {
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    // Quit comes only once the queue is empty, as on Windows, and clearing the flag delivers it
    // once.
    if (quitPosted_) {
        quitPosted_ = false;
        message = {};
        message.Kind = MessageKind::Quit;
        message.Param = quitCode_;
        return true;
    }
    return false;
}

void NullPlatform::WaitMessage() {
    ++WaitCount;
    // Returns at once, so the hook has to post something or the caller's loop finds the queue
    // empty again.
    if (OnWait) {
        OnWait();
    }
}

void NullPlatform::DispatchToHandler(const Message& message) {
    const auto it = windows_.find(message.Window);
    if (it == windows_.end() || it->second.Handler == nullptr) {
        return;
    }
    WindowHandler& handler = *it->second.Handler;
    switch (message.Kind) {
    case MessageKind::Paint: {
        // Lives only for this call, so the handler must not keep it; the true flag marks its log
        // entries as painting.
        NullDC dc(*this, message.Window, true);
        handler.Paint(dc);
        break;
    }
    case MessageKind::Resize:
        handler.Resized(it->second.Client);
        break;
    case MessageKind::Close:
        // A window disabled by an open message box drops the close request; it is not kept for
        // later.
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
            // Puts the quit back for the program's own loop to take. Messages that handlers post
            // meanwhile are dispatched in this same call.
            quitPosted_ = true;
            quitCode_ = static_cast<int>(message.Param);
            return;
        }
        DispatchToHandler(message);
    }
}

void NullPlatform::PostQuitMessage(int exitCode) {
    quitPosted_ = true;
    quitCode_ = exitCode;
}

// The box's own loop runs the hook; the program's other windows take no
// input meanwhile.
int NullPlatform::ShowMessageBox(WindowHandle owner, const std::string& text,
                                 const std::string& caption, unsigned flags) {
    MessageBoxes.push_back({owner, text, caption, flags});
    std::vector<WindowHandle> disabled;
    for (auto& [handle, state] : windows_) {
        // Only windows still enabled are noted, so a box opened inside another does not re-enable,
        // on closing, what the outer one disabled.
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
    // Each read uses up one queued time, and the last one repeats when none is left: a single
    // entry of 10:10:30 answers all further reads.
    if (!Times.empty()) {
        lastTime_ = Times.front();
        Times.pop_front();
    }
    return lastTime_;
}

std::optional<std::string_view> NullPlatform::FindResourceBytes(std::string_view name) {
    const auto it = ResourceOverrides.find(name);
    if (it != ResourceOverrides.end()) {
        // An override without a value hides the embedded resource, which lets a missing one be
        // simulated.
        if (!it->second) {
            return std::nullopt;
        }
        // The view points into the override's own string, so it lasts only while that entry is
        // unchanged.
        return std::string_view(*it->second);
    }
    return FindEmbeddedResource(name);
}

} // namespace platform::null
