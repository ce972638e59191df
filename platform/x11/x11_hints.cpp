// The properties of ICCCM, EWMH and Motif that a window carries for the
// window manager.

#include "platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <cctype>
#include <climits>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace platform::x11 {

namespace {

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

std::string ClassOf(std::string name) {
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

} // namespace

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

} // namespace platform::x11
