#include "platform/x11/x11_platform.h"

#include "platform/Backend.h"
#include "platform/EmbeddedResources.h"
#include "platform/EscapeControls.h"
#include "platform/PixelsPerInch.h"
#include "platform/x11/x11_monitors.h"

#include <X11/Xresource.h>
#include <X11/extensions/Xrender.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

// Xlib calls this when the connection breaks; returning from it would end
// the process with Xlib's own message, so it reports and leaves at once.
int OnIoError(Display*) {
    static const char kMessage[] = "clock: lost the connection to the X server\n";
    ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)written;
    _exit(1);
}

} // namespace

std::unique_ptr<Platform> OpenBackend(std::string& error) {
    // A write to a closed connection must reach the I/O error handler
    // instead of ending the process silently.
    std::signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const std::string name = XDisplayName(nullptr);
        error = name.empty() ? std::string("cannot open the X display: DISPLAY is not set")
                             : "cannot open the X display \"" + EscapeControls(name) +
                                   "\" (is an X server running and DISPLAY set?)";
        return nullptr;
    }
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(x11::X11Errors::Handle);
    return std::make_unique<x11::X11Platform>(display);
}

namespace x11 {

namespace {

void InternAtoms(Display* display, Atoms& atoms) {
    struct Entry {
        const char* Name;
        Atom Atoms::*Field;
    };
    static constexpr Entry kEntries[] = {
        {"WM_PROTOCOLS", &Atoms::WmProtocols},
        {"WM_DELETE_WINDOW", &Atoms::WmDeleteWindow},
        {"WM_STATE", &Atoms::WmState},
        {"UTF8_STRING", &Atoms::Utf8String},
        {"_NET_WM_NAME", &Atoms::NetWmName},
        {"_NET_WM_ICON", &Atoms::NetWmIcon},
        {"_NET_WM_PID", &Atoms::NetWmPid},
        {"_NET_WM_STATE", &Atoms::NetWmState},
        {"_NET_WM_STATE_ABOVE", &Atoms::NetWmStateAbove},
        {"_NET_WM_STATE_MODAL", &Atoms::NetWmStateModal},
        {"_NET_WM_STATE_MAXIMIZED_VERT", &Atoms::NetWmStateMaximizedVert},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", &Atoms::NetWmStateMaximizedHorz},
        {"_NET_WM_STATE_FULLSCREEN", &Atoms::NetWmStateFullscreen},
        {"_NET_WM_WINDOW_TYPE", &Atoms::NetWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::NetWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::NetWmWindowTypeDialog},
        {"_NET_FRAME_EXTENTS", &Atoms::NetFrameExtents},
        {"_NET_REQUEST_FRAME_EXTENTS", &Atoms::NetRequestFrameExtents},
        {"_NET_SUPPORTING_WM_CHECK", &Atoms::NetSupportingWmCheck},
        {"_NET_ACTIVE_WINDOW", &Atoms::NetActiveWindow},
        {"_MOTIF_WM_HINTS", &Atoms::MotifWmHints},
    };
    constexpr int kCount = sizeof kEntries / sizeof kEntries[0];
    char* names[kCount];
    Atom values[kCount];
    for (int i = 0; i < kCount; ++i) {
        names[i] = const_cast<char*>(kEntries[i].Name);
    }
    // One round trip for all of them.
    XInternAtoms(display, names, kCount, False, values);
    for (int i = 0; i < kCount; ++i) {
        atoms.*kEntries[i].Field = values[i];
    }
}

// Xft.dpi when it is set; an unusable value is reported, and the default
// taken. Xlib reads the server's resources once, as the connection opens,
// so this is the answer for the whole run.
int ResourcePixelsPerInch(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) {
        return kDefaultPixelsPerInch;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    int pixelsPerInch = kDefaultPixelsPerInch;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        const std::string_view text(value.addr);
        if (const std::optional<int> parsed = ParsePixelsPerInch(text)) {
            pixelsPerInch = *parsed;
        } else {
            std::fprintf(stderr,
                         "clock: Xft.dpi \"%s\" is no resolution from 1 to %d pixels per inch; "
                         "using %d\n",
                         EscapeControls(text).c_str(), kMaxPixelsPerInch, kDefaultPixelsPerInch);
        }
    }
    XrmDestroyDatabase(database);
    return pixelsPerInch;
}

} // namespace

void X11Platform::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

X11Platform::X11Platform(Display* display)
    : errors_(display), connection_(display), display_(display), screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)), colors_(display, screen_), fonts_(display, screen_),
      monitors_(Monitors(display, root_)), randrEvents_(WatchMonitors(display, root_)),
      pixelsPerInch_(ResourcePixelsPerInch(display)) {
    // NOTE: Xlib runs the close hooks of extensions newest first. Xft frees
    // its pictures in its hook through RENDER, so RENDER must be set up
    // before Xft, or its hook has already gone and leaves stale state for
    // the next display opened at the same address.
    int eventBase = 0;
    int errorBase = 0;
    XRenderQueryExtension(display_, &eventBase, &errorBase);
    InternAtoms(display_, atoms_);
}

X11Platform::~X11Platform() {
    while (!windows_.empty()) {
        DestroyWindow(windows_.begin()->first);
    }
}

// As GetSystemMetrics: the primary monitor, not the root, which spans them
// all.
Size X11Platform::GetScreenSize() {
    Rect primary = Monitors(display_, root_).front();
    return {primary.Right - primary.Left, primary.Bottom - primary.Top};
}

int X11Platform::GetLogicalPixelsPerInch() { return pixelsPerInch_; }

LocalTime X11Platform::GetLocalTime() { return clock_.Now(); }

int X11Platform::GetStartupShowCommand() { return startup::ShowDefault; }

std::string X11Platform::GetExecutablePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::optional<std::string_view> X11Platform::FindResourceBytes(std::string_view name) {
    return FindEmbeddedResource(name);
}

} // namespace x11

} // namespace platform
