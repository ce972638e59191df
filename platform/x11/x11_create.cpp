// Creating and destroying windows, their handles, showing and hiding them,
// and their device contexts.

#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xlib-xcb.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::x11 {

namespace {

// The application window reports nothing.
class SilentHandler final : public WindowHandler {};

SilentHandler gSilentHandler;

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | PropertyChangeMask;

// The parameter types are those of XIfEvent's predicate.
// NOLINTNEXTLINE(readability-non-const-parameter)
Bool IsEventOf(Display*, XEvent* event, XPointer argument) {
    ::Window xid = 0;
    std::memcpy(&xid, argument, sizeof xid);
    return event->xany.window == xid;
}

// NOLINTNEXTLINE(readability-non-const-parameter)
Bool IsDestructionOf(Display*, XEvent* event, XPointer argument) {
    ::Window xid = 0;
    std::memcpy(&xid, argument, sizeof xid);
    return event->type == DestroyNotify && event->xdestroywindow.window == xid;
}

// How long a manager may take to destroy its frame of a destroyed window.
constexpr std::int64_t kFrameDestroyWait = 1'000'000'000;

} // namespace

X11Window* X11Platform::Find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

X11Window* X11Platform::FindByXid(::Window xid) { return Find(static_cast<WindowHandle>(xid)); }

X11Window& X11Platform::WindowOf(WindowHandle window) { return *windows_.at(window); }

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
        SetIcon(window->Xid);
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
    WindowHandle handle = nextMessageWindow_++;
    messageWindows_.emplace(handle, &handler);
    return handle;
}

void X11Platform::DestroyWindow(WindowHandle handle) {
    timers_.KillAll(handle);
    if (messageWindows_.erase(handle) != 0) {
        return;
    }
    auto it = windows_.find(handle);
    X11Window& window = *it->second;
    window.Dc.reset();
    XDestroyWindow(display_, window.Xid);
    if (handle == appWindow_) {
        appWindow_ = 0;
    }
    windows_.erase(it);
}

// The application window stays unmapped: on X11 the taskbar shows the
// group's visible windows, and a mapped group leader would be a stray 1 x 1
// window.
void X11Platform::ShowWindow(WindowHandle handle, ShowCommand command) {
    if (handle == appWindow_) {
        return;
    }
    X11Window* window = &WindowOf(handle);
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
            ChangeNetWmState(*window, true, atoms_.NetWmStateMaximizedVert,
                             atoms_.NetWmStateMaximizedHorz);
        }
        break;
    }
}

Size X11Platform::GetClientSize(WindowHandle handle) { return WindowOf(handle).Client; }

DeviceContext* X11Platform::GetDC(WindowHandle handle) {
    X11DeviceContext* dc = DeviceContextOf(WindowOf(handle));
    if (dc != nullptr) {
        dc->Reset();
    }
    return dc;
}

void X11Platform::ReleaseDC(WindowHandle, DeviceContext*) {}

X11DeviceContext* X11Platform::DeviceContextOf(X11Window& window) {
    if (window.Dc == nullptr) {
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
// caller's choosing; XCB can, on the same connection. (weston tells the X
// server where it put the frame only when the window is next drawn: until
// the first tick the server has the frame at 0,0, wherever it is shown.)
// A window that a manager framed is created again only once the manager
// has destroyed the frame: until then it may still handle the old window by
// its id (weston moves it out of the frame), and would handle the new one.
void X11Platform::Recreate(X11Window& window, ::Window frame) {
    if (window.Dc != nullptr) {
        window.Dc->ReleaseDrawable();
    }
    if (frame != 0) {
        XSelectInput(display_, frame, StructureNotifyMask);
    }
    XDestroyWindow(display_, window.Xid);
    // Once the server has answered, every event of the old window is in
    // the queue, and none of them says anything of the new one.
    XSync(display_, False);
    DropEventsOf(window.Xid);
    if (frame != 0) {
        AwaitEvent(IsDestructionOf, reinterpret_cast<XPointer>(&frame), kFrameDestroyWait);
        DropEventsOf(frame);
    }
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
    // The manager wrote its answer on the window destroyed; some (i3) write
    // _NET_FRAME_EXTENTS only when asked. The estimate stands: the answer
    // comes as a change of the property, without a wait.
    if (window.ExtentsAsked) {
        SendToManager(display_, root_, window.Xid, atoms_.NetRequestFrameExtents, {});
    }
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

} // namespace platform::x11
