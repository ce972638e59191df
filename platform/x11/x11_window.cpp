#include "platform/x11/x11_platform.h"

#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace platform::x11 {

namespace {

// The application window reports nothing.
class SilentHandler final : public WindowHandler {};
SilentHandler gSilentHandler;

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | PropertyChangeMask;

// _MOTIF_WM_HINTS, as Motif's MwmUtil.h defines them.
constexpr unsigned long kMwmHintsFunctions = 1 << 0;
constexpr unsigned long kMwmHintsDecorations = 1 << 1;
constexpr unsigned long kMwmFuncResize = 1 << 1;
constexpr unsigned long kMwmFuncMove = 1 << 2;
constexpr unsigned long kMwmFuncMinimize = 1 << 3;
constexpr unsigned long kMwmFuncMaximize = 1 << 4;
constexpr unsigned long kMwmFuncClose = 1 << 5;
constexpr unsigned long kMwmDecorBorder = 1 << 1;
constexpr unsigned long kMwmDecorResizeH = 1 << 2;
constexpr unsigned long kMwmDecorTitle = 1 << 3;
constexpr unsigned long kMwmDecorMenu = 1 << 4;
constexpr unsigned long kMwmDecorMinimize = 1 << 5;
constexpr unsigned long kMwmDecorMaximize = 1 << 6;

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr std::int64_t kFrameExtentsWait = 300'000'000;
// Requests for a fixed size that a window manager may refuse in a row.
constexpr int kSizeRefusals = 3;

Size OuterSize(const X11Window& window) {
    const FrameExtents& frame = window.Frame;
    return {window.Client.Width + static_cast<int>(frame.Left + frame.Right),
            window.Client.Height + static_cast<int>(frame.Top + frame.Bottom)};
}

// As the form centres itself: integer halves, never off the top-left.
Point CentreOffset(Size area, Size outer) {
    return {std::max(0, (area.Width - outer.Width) / 2),
            std::max(0, (area.Height - outer.Height) / 2)};
}

Size SizeOf(const Rect& area) { return {area.Right - area.Left, area.Bottom - area.Top}; }

std::string ClassOf(std::string name) {
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

struct PropertyWanted {
    ::Window Xid;
    Atom Property;
};

// The parameter types are those of XIfEvent's predicate, whose argument is
// a byte pointer: the wanted pair is copied out, not cast to.
// NOLINTNEXTLINE(readability-non-const-parameter)
Bool IsPropertyChange(Display*, XEvent* event, XPointer argument) {
    PropertyWanted wanted{};
    std::memcpy(&wanted, argument, sizeof wanted);
    return event->type == PropertyNotify && event->xproperty.window == wanted.Xid &&
           event->xproperty.atom == wanted.Property;
}

// The parameter types are those of XIfEvent's predicate.
// NOLINTNEXTLINE(readability-non-const-parameter)
Bool IsEventOf(Display*, XEvent* event, XPointer argument) {
    ::Window xid = 0;
    std::memcpy(&xid, argument, sizeof xid);
    return event->xany.window == xid;
}

void WaitReadable(Display* display, std::int64_t nanoseconds) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>((nanoseconds + 999'999) / 1'000'000));
}

} // namespace

X11Window* X11Platform::Find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

X11Window* X11Platform::FindByXid(::Window xid) {
    X11Window* window = Find(static_cast<WindowHandle>(xid));
    return window != nullptr && window->Xid == xid ? window : nullptr;
}

WindowHandle X11Platform::CreateApplicationWindow(const std::string& title) {
    appTitle_ = title;
    ::Window xid = CreateXWindow({0, 0}, {1, 1}, 0);
    appWindow_ = xid;
    SetCommonProperties(xid, atoms_.NetWmWindowTypeNormal, title);
    SetCaption(xid, title);
    SetWmHints(xid, NormalState);
    auto window = std::make_unique<X11Window>();
    window->Xid = xid;
    window->Handler = &gSilentHandler;
    window->Client = {1, 1};
    windows_.emplace(xid, std::move(window));
    return xid;
}

void X11Platform::SetApplicationIcon(const IconImage& icon) {
    icon_.assign({static_cast<unsigned long>(icon.Width), static_cast<unsigned long>(icon.Height)});
    icon_.insert(icon_.end(), icon.Pixels.begin(), icon.Pixels.end());
    for (auto& [handle, window] : windows_) {
        if (window->Xid != 0) {
            SetIcon(window->Xid);
        }
    }
}

WindowHandle X11Platform::CreateFormWindow(const WindowStyle& style, WindowHandler& handler) {
    auto window = std::make_unique<X11Window>();
    window->Client = {std::max(1, style.ClientSize.Width), std::max(1, style.ClientSize.Height)};
    window->Asked = window->Client;
    window->Corner = window->CreatedAt = style.Position;
    window->CreatedSize = window->Client;
    window->Type = atoms_.NetWmWindowTypeNormal;
    window->Background = BlackPixel(display_, screen_);
    window->EventMask = kWindowEvents;
    window->Xid = CreateXWindow(style.Position, window->Client, kWindowEvents);
    window->Handler = &handler;
    window->Owner = style.Owner;
    window->Sizeable = style.Sizeable;
    window->TopMost = style.TopMost;
    window->Caption = style.Caption;
    window->Damage.reset(XCreateRegion());
    ::Window xid = window->Xid;
    SetCommonProperties(xid, window->Type, style.Caption);
    SetCaption(xid, style.Caption);
    SetSizeHints(*window);
    SetMotifHints(*window, style);
    SetWmHints(xid, NormalState);
    SetInitialStates(*window, false);
    windows_.emplace(xid, std::move(window));
    return xid;
}

WindowHandle X11Platform::CreateMessageWindow(WindowHandler& handler) {
    auto window = std::make_unique<X11Window>();
    window->Handler = &handler;
    WindowHandle handle = nextMessageWindow_++;
    windows_.emplace(handle, std::move(window));
    return handle;
}

void X11Platform::DestroyWindow(WindowHandle handle) {
    auto it = windows_.find(handle);
    if (it == windows_.end()) {
        return;
    }
    timers_.KillAll(handle);
    X11Window& window = *it->second;
    window.Dc.reset();
    if (window.Xid != 0) {
        XDestroyWindow(display_, window.Xid);
    }
    if (handle == appWindow_) {
        appWindow_ = 0;
    }
    windows_.erase(it);
}

// The application window stays unmapped: on X11 the taskbar shows the
// group's visible windows, and a mapped group leader would be a stray 1 x 1
// window.
void X11Platform::ShowWindow(WindowHandle handle, ShowCommand command) {
    X11Window* window = Find(handle);
    if (window == nullptr || window->Xid == 0 || handle == appWindow_) {
        return;
    }
    switch (command) {
    case ShowCommand::Hide:
        if (!window->Withdrawn) {
            XWithdrawWindow(display_, window->Xid, screen_);
        }
        window->Withdrawn = true;
        window->Visible = false;
        break;
    case ShowCommand::Normal:
        Map(*window, NormalState, false);
        break;
    case ShowCommand::Minimized:
        if (window->Withdrawn) {
            Map(*window, IconicState, false);
        } else {
            XIconifyWindow(display_, window->Xid, screen_);
        }
        break;
    case ShowCommand::Maximized:
        AllowMaximize(*window);
        if (window->Withdrawn) {
            Map(*window, NormalState, true);
        } else {
            Map(*window, NormalState, false);
            ChangeNetWmState(*window, kNetWmStateAdd, atoms_.NetWmStateMaximizedVert,
                             atoms_.NetWmStateMaximizedHorz);
        }
        break;
    }
}

// Positions count from the primary monitor's corner, as on Windows, where
// that corner is the origin of the screen.
void X11Platform::SetWindowPosition(WindowHandle handle, Point position) {
    if (X11Window* window = Find(handle); window != nullptr && window->Xid != 0) {
        Rect primary = Monitors(display_, root_).front();
        window->Centred =
            !window->FrameReported && position == CentreOffset(SizeOf(primary), OuterSize(*window));
        window->MovedByOthers = false;
        MoveFrame(*window, {primary.Left + position.X, primary.Top + position.Y});
    }
}

void X11Platform::SetClientSize(WindowHandle handle, Size client) {
    X11Window* window = Find(handle);
    if (window == nullptr || window->Xid == 0) {
        return;
    }
    Size size{std::max(1, client.Width), std::max(1, client.Height)};
    if (size == window->Client && size == window->Asked) {
        return;
    }
    window->Client = size;
    window->SizeRefusals = 0;
    // The fixed-size hints move first, or the window manager would refuse
    // the new size.
    if (size != window->Asked) {
        window->Asked = size;
        SetSizeHints(*window);
    }
    if (window->MappedOnce) {
        ResizeClient(*window, size);
    }
}

// The place of a window comes back from the manager in ConfigureNotify
// events (NotePlace); the first after a request answers it.
void X11Platform::AskToPlace(X11Window& window) {
    window.AskedSerial = NextRequest(display_);
    window.AnswerPending = true;
}

void X11Platform::ResizeClient(X11Window& window, Size size) {
    AskToPlace(window);
    XResizeWindow(display_, window.Xid, static_cast<unsigned>(size.Width),
                  static_cast<unsigned>(size.Height));
}

Size X11Platform::GetClientSize(WindowHandle handle) {
    X11Window* window = Find(handle);
    return window != nullptr ? window->Client : Size{};
}

Size X11Platform::GetWindowSize(WindowHandle handle) {
    X11Window* window = Find(handle);
    if (window == nullptr) {
        return {};
    }
    if (window->Xid != 0 && !window->ExtentsKnown) {
        if (window->Withdrawn) {
            RequestFrameExtents(*window);
        } else {
            ReadFrameExtents(*window);
        }
    }
    return OuterSize(*window);
}

DeviceContext* X11Platform::GetDC(WindowHandle handle) {
    X11Window* window = Find(handle);
    X11DeviceContext* dc = window != nullptr ? DeviceContextOf(*window) : nullptr;
    if (dc != nullptr) {
        dc->Reset();
    }
    return dc;
}

void X11Platform::ReleaseDC(WindowHandle, DeviceContext*) {}

X11DeviceContext* X11Platform::DeviceContextOf(X11Window& window) {
    if (window.Xid != 0 && window.Dc == nullptr) {
        window.Dc = X11DeviceContext::Create(display_, window.Xid, colors_, fonts_);
    }
    return window.Dc.get();
}

// The background is black rather than none, so that an exposed area shows
// black, the colour of the clock, until its Paint comes. A change of size
// discards the contents and exposes the whole window, as a Windows class
// with horizontal and vertical redraw repaints all of its client area: a
// face drawn for the old size never stays beside the new one.
::Window X11Platform::CreateXWindow(Point position, Size size, long eventMask) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen_);
    attributes.border_pixel = 0;
    attributes.bit_gravity = ForgetGravity;
    attributes.event_mask = eventMask;
    return XCreateWindow(display_, root_, position.X, position.Y, static_cast<unsigned>(size.Width),
                         static_cast<unsigned>(size.Height), 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask,
                         &attributes);
}

// NOTE: weston (10) shows a window where it was created. It answers a
// configure before the map with a place of its own (32,32), which it takes
// for the window's if its notification comes back before the map, and it
// takes no later move. So no configure goes out before the first map: a
// window whose place or size changed since its creation is created again,
// under the same id, where and as large as it is shown (CreateXWindow's
// attributes), with its properties. Xlib cannot give a window an id of the
// caller's choosing; XCB can, on the same connection.
void X11Platform::Recreate(X11Window& window) {
    if (window.Dc != nullptr) {
        window.Dc->ReleaseDrawable();
    }
    XDestroyWindow(display_, window.Xid);
    // Once the server has answered, every event of the old window is in
    // the queue, and none of them says anything of the new one.
    XSync(display_, False);
    DropEventsOf(window.Xid);
    const std::uint32_t values[] = {static_cast<std::uint32_t>(window.Background), 0, ForgetGravity,
                                    static_cast<std::uint32_t>(window.EventMask)};
    xcb_create_window(
        XGetXCBConnection(display_), XCB_COPY_FROM_PARENT, static_cast<xcb_window_t>(window.Xid),
        static_cast<xcb_window_t>(root_), static_cast<std::int16_t>(window.Corner.X),
        static_cast<std::int16_t>(window.Corner.Y), static_cast<std::uint16_t>(window.Client.Width),
        static_cast<std::uint16_t>(window.Client.Height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK, values);
    window.CreatedAt = window.Corner;
    window.CreatedSize = window.Client;
    WriteProperties(window);
    if (window.Dc != nullptr) {
        window.Dc->BindDrawable();
    }
    window.Damage.reset(XCreateRegion());
}

void X11Platform::DropEventsOf(::Window xid) {
    XEvent event;
    while (XCheckIfEvent(display_, &event, IsEventOf, reinterpret_cast<XPointer>(&xid))) {
    }
}

// All but WM_HINTS and _NET_WM_STATE, which the map writes.
void X11Platform::WriteProperties(const X11Window& window) {
    SetCommonProperties(window.Xid, window.Type, window.Caption);
    SetCaption(window.Xid, window.Caption);
    SetSizeHints(window);
    WriteMotifHints(window);
    if (window.TransientFor != 0) {
        XSetTransientForHint(display_, window.Xid, window.TransientFor);
    }
}

void X11Platform::SetCommonProperties(::Window xid, Atom type, const std::string& caption) {
    SetClass(xid, caption);
    long pid = getpid();
    XChangeProperty(display_, xid, atoms_.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // A _NET_WM_PID means something only together with the host name.
    char host[HOST_NAME_MAX + 1] = "";
    gethostname(host, sizeof host - 1);
    XChangeProperty(display_, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(strlen(host)));
    XChangeProperty(display_, xid, atoms_.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    XSetWMProtocols(display_, xid, &atoms_.WmDeleteWindow, 1);
    SetIcon(xid);
}

// The class is the application title, as the taskbar groups by it; the
// first window's caption stands in while there is no application window.
void X11Platform::SetClass(::Window xid, const std::string& fallback) {
    std::string name = appTitle_.empty() ? fallback : appTitle_;
    std::string className = ClassOf(name);
    XClassHint hint{name.data(), className.data()};
    XSetClassHint(display_, xid, &hint);
}

// WM_NAME is Latin-1 or compound text, converted from the UTF-8 caption;
// _NET_WM_NAME carries the UTF-8 itself.
void X11Platform::SetCaption(::Window xid, const std::string& caption) {
    char* list[] = {const_cast<char*>(caption.c_str())};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &name) >= Success) {
        XSetWMName(display_, xid, &name);
        XFree(name.value);
    }
    XChangeProperty(display_, xid, atoms_.NetWmName, atoms_.Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
}

// The position flags make the window manager keep the position asked for;
// the gravity is MoveFrame's choice.
void X11Platform::SetSizeHints(const X11Window& window) {
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PWinGravity;
    hints.win_gravity = window.Gravity;
    if (!window.Sizeable && !window.Maximized) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = window.Asked.Width;
        hints.min_height = hints.max_height = window.Asked.Height;
    }
    XSetWMNormalHints(display_, window.Xid, &hints);
}

// The buttons and functions of the frame follow the Windows style bits:
// the minimise and maximise boxes come with the system menu.
void X11Platform::SetMotifHints(X11Window& window, const WindowStyle& style) {
    unsigned long functions = kMwmFuncMove;
    unsigned long decorations = kMwmDecorBorder | kMwmDecorTitle;
    if (style.SystemMenu) {
        functions |= kMwmFuncClose;
        decorations |= kMwmDecorMenu;
        if (style.MinimizeBox) {
            functions |= kMwmFuncMinimize;
            decorations |= kMwmDecorMinimize;
        }
        if (style.MaximizeBox) {
            functions |= kMwmFuncMaximize;
            decorations |= kMwmDecorMaximize;
        }
    }
    if (style.Sizeable) {
        functions |= kMwmFuncResize;
        decorations |= kMwmDecorResizeH;
    }
    window.MotifFunctions = functions;
    window.MotifDecorations = decorations;
    WriteMotifHints(window);
}

void X11Platform::WriteMotifHints(const X11Window& window) {
    unsigned long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, window.MotifFunctions,
                              window.MotifDecorations, 0, 0};
    XChangeProperty(display_, window.Xid, atoms_.MotifWmHints, atoms_.MotifWmHints, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

// NOTE: window managers (openbox among them) refuse to maximise a window
// whose size is fixed or whose Motif functions lack maximise and resize,
// while Windows maximises any window that is shown so. For that state the
// window lifts its size limits and allows both functions; its frame keeps
// no maximise button and no resize handles.
void X11Platform::AllowMaximize(X11Window& window) {
    if (window.Maximized) {
        return;
    }
    window.Maximized = true;
    window.MotifFunctions |= kMwmFuncMaximize | kMwmFuncResize;
    WriteMotifHints(window);
    SetSizeHints(window);
}

// Every window belongs to the application window's group, which carries the
// icon and the class for the taskbar.
void X11Platform::SetWmHints(::Window xid, int initialState) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = initialState;
    if (appWindow_ != 0) {
        hints.flags |= WindowGroupHint;
        hints.window_group = static_cast<::Window>(appWindow_);
    }
    XSetWMHints(display_, xid, &hints);
}

void X11Platform::SetIcon(::Window xid) {
    if (icon_.empty()) {
        return;
    }
    XChangeProperty(display_, xid, atoms_.NetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(icon_.data()), static_cast<int>(icon_.size()));
}

// While the window is withdrawn _NET_WM_STATE is the client's to write; once
// it is mapped it belongs to the window manager (ChangeNetWmState).
void X11Platform::SetInitialStates(const X11Window& window, bool maximized) {
    std::vector<Atom> states;
    if (window.TopMost) {
        states.push_back(atoms_.NetWmStateAbove);
    }
    if (window.Dialog) {
        states.push_back(atoms_.NetWmStateModal);
    }
    if (maximized) {
        states.push_back(atoms_.NetWmStateMaximizedVert);
        states.push_back(atoms_.NetWmStateMaximizedHorz);
    }
    XChangeProperty(display_, window.Xid, atoms_.NetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
}

void X11Platform::ChangeNetWmState(const X11Window& window, long action, Atom first, Atom second) {
    SendToManager(
        display_, root_, window.Xid, atoms_.NetWmState,
        {action, static_cast<long>(first), static_cast<long>(second), kSourceApplication});
}

void X11Platform::Map(X11Window& window, int initialState, bool maximized) {
    if (window.Withdrawn) {
        if (!window.MappedOnce &&
            (window.Corner != window.CreatedAt || window.Client != window.CreatedSize)) {
            Recreate(window);
        }
        SetWmHints(window.Xid, initialState);
        SetInitialStates(window, maximized);
        AskToPlace(window);
    }
    XMapWindow(display_, window.Xid);
    window.Withdrawn = false;
    window.MappedOnce = true;
    window.Visible = true;
}

void X11Platform::Activate(const X11Window& window) {
    if (!WindowManagerPresent()) {
        XSetInputFocus(display_, window.Xid, RevertToParent, CurrentTime);
        return;
    }
    SendToManager(display_, root_, window.Xid, atoms_.NetActiveWindow,
                  {kSourceApplication, CurrentTime});
}

// NOTE: the frame's size is known before the window is mapped only where
// the window manager answers _NET_REQUEST_FRAME_EXTENTS in time; fluxbox
// does not, and sets _NET_FRAME_EXTENTS once it manages the window. Then
// the caller has placed a frame of the client's size, and CenterGravity
// has the manager keep that rectangle's centre for the real frame's, so
// that the frame is centred as meant to within half a pixel (Recentre
// takes that half), without showing in a wrong place first (fluxbox,
// mutter, kwin_x11 and xfwm4 centre so). Where the size is known, NorthWestGravity puts the frame's
// corner on the one given: openbox, which answers, offsets a
// CenterGravity frame by half the difference of its top and bottom edges
// instead of centring it. Without a window manager the server ignores the
// gravity and the window goes where it is asked.
void X11Platform::MoveFrame(X11Window& window, Point corner) {
    int gravity = window.FrameReported ? NorthWestGravity : CenterGravity;
    if (gravity != window.Gravity) {
        window.Gravity = gravity;
        SetSizeHints(window);
    }
    window.Corner = corner;
    if (window.MappedOnce) {
        AskToPlace(window);
        XMoveWindow(display_, window.Xid, corner.X, corner.Y);
    }
}

// NOTE: CenterGravity keeps the centre of a frame of the client's size,
// which lies half a pixel off the form's integer centre when the real frame
// and the client differ in height (or width) by an odd number; fluxbox then
// puts the frame a pixel lower than the form would (306, not 305, for a
// 157 px frame on 768). Once the frame is known, however late that is, a
// window that was placed in the centre goes, with one move, where the real
// frame is centred: at most a pixel away; unless someone else has moved
// it in the meantime (NotePlace), whose place it keeps.
void X11Platform::Recentre(X11Window& window) {
    window.Centred = false;
    if (window.Withdrawn || window.Maximized || window.MovedByOthers) {
        return;
    }
    Rect primary = Monitors(display_, root_).front();
    Point offset = CentreOffset(SizeOf(primary), OuterSize(window));
    MoveFrame(window, {primary.Left + offset.X, primary.Top + offset.Y});
}

// NOTE: a real ConfigureNotify of a reparented window gives its place in
// the frame, which a move of the frame leaves as it is; the manager reports
// such a move with a synthetic one, in root coordinates (ICCCM 4.1.5).
// Events that the server sent before it carried out the last request that
// places the window answer an older one. The first report after that
// request is the manager's answer to it, wherever it put the window; a
// later one elsewhere is a move that another client made (the user through
// the manager, a pager).
void X11Platform::NotePlace(X11Window& window, const XConfigureEvent& event) {
    if ((event.send_event == False && window.Reparented) || event.serial < window.AskedSerial) {
        return;
    }
    Point place{event.x, event.y};
    if (!std::exchange(window.AnswerPending, false) && window.PlaceReported &&
        place != window.Reported) {
        window.MovedByOthers = true;
    }
    window.Reported = place;
    window.PlaceReported = true;
}

// NOTE: fluxbox maximises a window of fixed size on its Alt+F10 or when a
// pager asks, and resizes it on a pager's _NET_MOVERESIZE_WINDOW, although
// neither action is among those it allows the window. A window of fixed
// size asks for its own size back, and for the maximised state to go, once
// for each change of the manager's. A manager that insists (a tiling one, a
// window rule) answers each request with its own size again; after a few
// such answers in a row the window keeps the manager's size. The sizes on
// the way are reported as they come, so that the centre follows the window
// as it is; each change of size exposes the whole window (CreateXWindow).
void X11Platform::KeepFixedSize(X11Window& window, Size size) {
    if (window.Sizeable || window.Maximized) {
        return;
    }
    if (size == window.Asked) {
        window.SizeRefusals = 0;
        return;
    }
    UndoManagerStates(window);
    if (window.Manager.Maximized || window.Manager.Fullscreen ||
        window.SizeRefusals >= kSizeRefusals) {
        return;
    }
    ++window.SizeRefusals;
    ResizeClient(window, window.Asked);
}

// Called on each change of _NET_WM_STATE and on each size not asked for:
// only a maximised or fullscreen state that was not there at the last
// reading is undone, with one request, which counts among the refusals.
// NOTE: a key binding or a pager makes a window fullscreen through the
// manager (i3, kwin_wayland, weston grant it to a window of fixed size).
void X11Platform::UndoManagerStates(X11Window& window) {
    if (window.Sizeable || window.Maximized) {
        return;
    }
    ManagerStates states = ReadManagerStates(window);
    bool maximized = states.Maximized && !window.Manager.Maximized;
    bool fullscreen = states.Fullscreen && !window.Manager.Fullscreen;
    window.Manager = states;
    if (maximized && window.SizeRefusals < kSizeRefusals) {
        ++window.SizeRefusals;
        ChangeNetWmState(window, kNetWmStateRemove, atoms_.NetWmStateMaximizedVert,
                         atoms_.NetWmStateMaximizedHorz);
    }
    if (fullscreen && window.SizeRefusals < kSizeRefusals) {
        ++window.SizeRefusals;
        ChangeNetWmState(window, kNetWmStateRemove, atoms_.NetWmStateFullscreen, 0);
    }
}

ManagerStates X11Platform::ReadManagerStates(const X11Window& window) {
    std::optional<Property> read =
        ReadProperty(display_, window.Xid, atoms_.NetWmState, 32, XA_ATOM);
    ManagerStates states;
    if (read && read->Type == XA_ATOM && read->Format == 32) {
        for (Atom state : read->Items) {
            states.Maximized = states.Maximized || state == atoms_.NetWmStateMaximizedVert ||
                               state == atoms_.NetWmStateMaximizedHorz;
            states.Fullscreen = states.Fullscreen || state == atoms_.NetWmStateFullscreen;
        }
    }
    return states;
}

// Another program destroyed the window: the program's own destruction
// forgets a window before the server reports it. The clock can neither draw
// nor be closed any more, so it ends with one line that says why; the
// errors that the requests still on their way bring back add nothing to it.
void X11Platform::Destroyed(const X11Window& window) {
    std::fprintf(stderr, "clock: the window \"%s\" was destroyed by another program\n",
                 window.Caption.c_str());
    errors_.Silence();
    PostQuitMessage(1);
}

void X11Platform::ReadFrameExtents(X11Window& window) {
    bool reported = window.FrameReported;
    window.Frame = {};
    window.ExtentsKnown = true;
    window.FrameReported = false;
    std::optional<Property> read =
        ReadProperty(display_, window.Xid, atoms_.NetFrameExtents, 4, XA_CARDINAL);
    if (!read) {
        return;
    }
    window.FrameReported = read->Type == XA_CARDINAL && read->Format == 32 && read->Count == 4;
    if (window.FrameReported) {
        const std::vector<unsigned long>& extents = read->Items;
        window.Frame = {static_cast<long>(extents[0]), static_cast<long>(extents[1]),
                        static_cast<long>(extents[2]), static_cast<long>(extents[3])};
    }
    if (window.FrameReported && !reported && window.Centred) {
        Recentre(window);
    }
}

// NOTE: a window manager sets _NET_FRAME_EXTENTS only when it manages the
// window, which is after the map; before it, the window is centred with
// the size of its frame, so it asks for an estimate and waits a little for
// the answer. Without an EWMH window manager there is no frame and nobody
// to answer.
void X11Platform::RequestFrameExtents(X11Window& window) {
    if (!WindowManagerPresent()) {
        window.Frame = {};
        window.ExtentsKnown = true;
        return;
    }
    SendToManager(display_, root_, window.Xid, atoms_.NetRequestFrameExtents, {});
    XFlush(display_);
    PropertyWanted wanted{window.Xid, atoms_.NetFrameExtents};
    std::int64_t deadline = MonotonicNow() + kFrameExtentsWait;
    XEvent event;
    while (
        !XCheckIfEvent(display_, &event, IsPropertyChange, reinterpret_cast<XPointer>(&wanted))) {
        std::int64_t remaining = deadline - MonotonicNow();
        if (remaining <= 0) {
            break;
        }
        WaitReadable(display_, remaining);
    }
    ReadFrameExtents(window);
}

bool X11Platform::WindowManagerPresent() {
    std::optional<Property> read =
        ReadProperty(display_, root_, atoms_.NetSupportingWmCheck, 1, XA_WINDOW);
    return read && read->Type == XA_WINDOW && read->Count == 1;
}

} // namespace platform::x11
