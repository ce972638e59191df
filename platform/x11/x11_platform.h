#pragma once

#include "platform/Platform.h"
#include "platform/TimerTable.h"
#include "platform/x11/x11_colors.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_fonts.h"
#include "platform/x11/x11_time.h"
#include "platform/x11/x11_window.h"

#include <X11/Xlib.h>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::x11 {

class X11MessageBox;

struct Atoms {
    Atom WmProtocols;
    Atom WmDeleteWindow;
    Atom WmState;
    Atom Utf8String;
    Atom NetWmName;
    Atom NetWmIcon;
    Atom NetWmPid;
    Atom NetWmState;
    Atom NetWmStateAbove;
    Atom NetWmStateModal;
    Atom NetWmStateMaximizedVert;
    Atom NetWmStateMaximizedHorz;
    Atom NetWmStateFullscreen;
    Atom NetWmWindowType;
    Atom NetWmWindowTypeNormal;
    Atom NetWmWindowTypeDialog;
    Atom NetFrameExtents;
    Atom NetRequestFrameExtents;
    Atom NetSupportingWmCheck;
    Atom NetActiveWindow;
    Atom MotifWmHints;
};

// The platform on an X server, through Xlib, Xft and fontconfig.
class X11Platform final : public Platform {
public:
    explicit X11Platform(Display* display);
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    WindowHandle CreateApplicationWindow(const std::string& title) override;
    void SetApplicationIcon(const IconImage& icon) override;
    WindowHandle CreateFormWindow(const WindowStyle& style, WindowHandler& handler) override;
    WindowHandle CreateMessageWindow(WindowHandler& handler) override;
    void DestroyWindow(WindowHandle handle) override;
    void ShowWindow(WindowHandle handle, ShowCommand command) override;
    void SetWindowPosition(WindowHandle handle, Point position) override;
    void SetClientSize(WindowHandle handle, Size client) override;
    Size GetClientSize(WindowHandle handle) override;
    Size GetWindowSize(WindowHandle handle) override;

    Size GetScreenSize() override;
    int GetLogicalPixelsPerInch() override;

    DeviceContext* GetDC(WindowHandle handle) override;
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
    int GetStartupShowCommand() override;
    std::string GetExecutablePath() override;
    std::optional<std::string_view> FindResourceBytes(std::string_view name) override;

private:
    // x11_create.cpp: creation and handles
    // The window, if the program has not destroyed it.
    X11Window* Find(WindowHandle window);
    X11Window* FindByXid(::Window xid);
    // A window that the program holds: its handle is trusted.
    X11Window& WindowOf(WindowHandle window);
    ::Window CreateXWindow(Point position, Size size, long eventMask);
    void Recreate(X11Window& window, ::Window frame = 0);
    void DropEventsOf(::Window xid);
    void Map(X11Window& window, int initialState, bool maximized);
    void Destroyed(const X11Window& window);
    X11DeviceContext* DeviceContextOf(X11Window& window);

    // x11_hints.cpp: the properties of ICCCM, EWMH and Motif
    void WriteProperties(const X11Window& window);
    void SetClass(::Window xid, const std::string& fallback);
    void SetCaption(::Window xid, const std::string& caption);
    void SetSizeHints(const X11Window& window);
    void SetMotifHints(X11Window& window, const WindowStyle& style);
    void WriteMotifHints(const X11Window& window);
    void AllowMaximize(X11Window& window);
    void SetWmHints(::Window xid, int initialState);
    void SetCommonProperties(::Window xid, Atom type, const std::string& caption);
    void SetIcon(::Window xid);
    void SetInitialStates(const X11Window& window, bool maximized);

    // x11_manager.cpp: requests to the window manager and its reports
    void ChangeNetWmState(const X11Window& window, bool add, Atom first, Atom second);
    void Activate(const X11Window& window);
    ManagerStates ReadManagerStates(const X11Window& window);
    void ReadFrameExtents(X11Window& window);
    void RequestFrameExtents(X11Window& window);
    bool WindowManagerPresent();

    // x11_placement.cpp: placing and centring with the frame
    void AskToPlace(X11Window& window);
    void MoveFrame(X11Window& window, Point corner);
    void Recenter(X11Window& window);
    void NotePlace(X11Window& window, const XConfigureEvent& event);
    void MonitorsMayHaveChanged(const XEvent& event);
    void BringBack(X11Window& window);
    Point FrameCorner(const X11Window& window);

    // x11_fixed_size.cpp: the size the program sets, kept against the manager
    void ResizeClient(X11Window& window, Size size);
    void KeepFixedSize(X11Window& window, Size size);
    void UndoManagerStates(X11Window& window);
    void ShowAgainAtCorner(X11Window& window);

    // x11_loop.cpp
    using EventPredicate = Bool (*)(Display*, XEvent*, XPointer);
    bool AwaitEvent(EventPredicate picks, XPointer argument, std::int64_t nanoseconds);
    bool NextEvent(XEvent& event);
    void Translate(const XEvent& event, Message& message);
    void TranslateExpose(const XExposeEvent& event, X11Window& window, Message& message);
    void TranslateConfigure(const XConfigureEvent& event, X11Window& window, Message& message);
    void TranslateClientMessage(const XClientMessageEvent& event, X11Window& window,
                                Message& message) const;
    void TranslateInput(const XEvent& event, X11Window& window, Message& message);
    void DispatchPaint(WindowHandle handle);
    WindowHandler* TimerHandlerOf(WindowHandle handle);
    TimerClocks ClocksNow() const;
    bool Unseen() const;
    void NoteSight(X11Window& window, bool mapped, bool iconic);
    void HoldTimersWhileUnseen();
    bool ReadIconic(const X11Window& window);

    // x11_messagebox.cpp
    void RunModal(X11MessageBox& box, WindowHandle handle);
    WindowHandle VisibleOwnedWindow(WindowHandle owner);
    Point CenteredOn(WindowHandle parent, Size outer);
    void MakeDialog(X11Window& box, WindowHandle parent);
    std::vector<WindowHandle> DisableAllBut(WindowHandle keep);

    struct DisplayCloser {
        void operator()(Display* display) const;
    };

    // Before the connection, so that the errors of its closing still find
    // their record.
    X11Errors errors_;
    // Declared early, so that the fonts, colours and device contexts are
    // freed before the connection closes.
    std::unique_ptr<Display, DisplayCloser> connection_;
    Display* display_;
    int screen_;
    ::Window root_;
    Atoms atoms_{};
    X11Colors colors_;
    X11Fonts fonts_;
    TimerTable timers_;
    X11Clock clock_;
    std::unordered_map<WindowHandle, std::unique_ptr<X11Window>> windows_;
    // The message windows: a handler for their timers, and no X resource.
    std::unordered_map<WindowHandle, WindowHandler*> messageWindows_;
    WindowHandle appWindow_ = 0;
    std::string appTitle_;
    std::vector<unsigned long> icon_; // _NET_WM_ICON: width, height, ARGB pixels
    // The monitors as last read, the primary first, and RandR's first event
    // number (-1 without RandR).
    std::vector<Rect> monitors_;
    int randrEvents_ = -1;
    int pixelsPerInch_;
    WindowHandle nextMessageWindow_ = kFirstMessageWindow;
    bool quitPosted_ = false;
    int exitCode_ = 0;
    // Whether the last poll found the connection readable. Only then is it
    // read for events, so that a tick costs no read of an empty socket.
    bool socketReadable_ = true;
};

} // namespace platform::x11
