/*
 * Drives the X11 backend against a real X server and checks the outcome through a second
 * connection, the probe. main settles the display name first, then each BackendTest opens backend
 * and probe on it. PumpUntil runs the backend's loop until a condition holds, and Read and PixelAt
 * then fetch through the probe what the window shows. The free helpers draw, read properties or
 * send events over whatever connection the caller passes, so a test can act as another client.
 */
#include "X11TestSupport.h"

#include "XvfbServer.h"
#include "tests/xclient/Message.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <cstdlib>

namespace x11test {

namespace {

// Set by main before the tests run; empty until then.
std::string gSharedDisplay;

// A window that only wakes the loop, so that PumpUntil looks at its
// condition at least every few milliseconds.
struct Waker : platform::WindowHandler {};

// Red goes in the low byte: R 0x12, G 0x34, B 0x56 give 0x563412.
ColorRef ToColorRef(const xclient::Rgb& pixel) {
    return static_cast<ColorRef>(pixel.R | (pixel.G << 8) | (pixel.B << 16));
}

} // namespace

const std::string& SharedDisplay() { return gSharedDisplay; }

void RecordingHandler::Paint(platform::DeviceContext& dc) {
    // Counted before the action runs, so OnPaint already sees its own call in Paints.
    ++Paints;
    if (OnPaint) {
        OnPaint(dc);
    }
}

void RecordingHandler::Timer(int id) {
    Timers.push_back(id);
    if (OnTimer) {
        OnTimer(id);
    }
}

// Takes window coordinates: in a snapshot with Left 10, x 12 is column 2 of the image.
ColorRef Snapshot::At(int x, int y) const { return ToColorRef(Image.At(x - Left, y - Top)); }

int Snapshot::Count(ColorRef color) const {
    return static_cast<int>(
        std::count_if(Image.Pixels.begin(), Image.Pixels.end(),
                      [&](const xclient::Rgb& p) { return ToColorRef(p) == color; }));
}

namespace {

// The reverse byte order of a ColorRef, with red on top: 0x563412 becomes 0x123456.
unsigned long TrueColorPixel(ColorRef color) {
    return (color & 0xFFU) << 16 | (color & 0xFF00U) | (color >> 16 & 0xFFU);
}

} // namespace

void DrawArcs(Display* display, Window window, platform::Rect box, ColorRef pen, int penWidth,
              const ColorRef* brush) {
    // X measures arc angles in 64ths of a degree.
    constexpr int kFullCircle = 360 * 64;
    // An arc of width w touches w + 1 columns, so a box from 0 to 10 gives 9 and covers columns 0
    // to 9. The box must be at least one pixel wide and high, or the cast wraps to a huge size.
    const auto width = static_cast<unsigned>(box.Right - box.Left - 1);
    const auto height = static_cast<unsigned>(box.Bottom - box.Top - 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (brush != nullptr) {
        XSetForeground(display, gc, TrueColorPixel(*brush));
        XFillArc(display, window, gc, box.Left, box.Top, width, height, 0, kFullCircle);
    }
    XSetForeground(display, gc, TrueColorPixel(pen));
    // Width 0 selects the server's own thin line, which may pick other pixels than a line of width
    // 1.
    XSetLineAttributes(display, gc, penWidth <= 1 ? 0 : static_cast<unsigned>(penWidth), LineSolid,
                       CapNotLast, JoinMiter);
    XDrawArc(display, window, gc, box.Left, box.Top, width, height, 0, kFullCircle);
    XFreeGC(display, gc);
    // Waits until the server has drawn, so that a capture over another connection finds the
    // pixels.
    XSync(display, False);
}

void DrawThinLine(Display* display, Window window, platform::Point a, platform::Point b,
                  ColorRef color) {
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, TrueColorPixel(color));
    XDrawLine(display, window, gc, a.X, a.Y, b.X, b.Y);
    XFreeGC(display, gc);
    XSync(display, False);
}

std::vector<unsigned long> LongProperty(Display* display, Window window, const char* name) {
    std::vector<unsigned long> items;
    const auto property = xclient::ReadProperty(display, window, Intern(display, name));
    // A property of another format gives an empty list too.
    if (property && property->Format == 32) {
        // Xlib hands 32-bit items over in longs, sign-extended.
        for (const long item : xclient::Longs(*property)) {
            // Where long has 64 bits, the item 0xFFFFFFFF arrives as -1; the mask restores it.
            items.push_back(static_cast<unsigned long>(item) & 0xFFFFFFFFUL);
        }
    }
    return items;
}

std::string StringProperty(Display* display, Window window, const char* name) {
    return xclient::Text(xclient::ReadProperty(display, window, Intern(display, name)));
}

bool HasAtom(const std::vector<unsigned long>& atoms, Atom atom) {
    for (unsigned long item : atoms) {
        if (item == atom) {
            return true;
        }
    }
    return false;
}

void SendDeleteWindow(Display* display, Window window) {
    xclient::Send(display, window, xclient::DeleteWindow(display));
    // Does not wait for the backend: the loop must still be pumped before the handler hears of it.
    XFlush(display);
}

bool FakeMonitors::Supported(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // 1.5 and 2.0 pass, 1.4 does not.
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || minor >= 5);
}

FakeMonitors::FakeMonitors(Display* display, const std::vector<MonitorLayout>& monitors)
    : display_(display) {
    for (const MonitorLayout& wanted : monitors) {
        Set(wanted);
    }
}

void FakeMonitors::Set(const MonitorLayout& wanted) {
    Atom name = Intern(display_, wanted.Name);
    // Remove also drops the name from names_, so it is listed once after the push below. Of two
    // layouts with the same name, the later one stays.
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
        Remove(wanted.Name);
    }
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, wanted.HoldsOutput ? 1 : 0);
    if (wanted.HoldsOutput) {
        XRRScreenResources* resources =
            XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
        // Takes the screen's first output, so the screen must have one. The id is copied, and the
        // resources can go.
        monitor->outputs[0] = resources->outputs[0];
        XRRFreeScreenResources(resources);
    }
    monitor->name = name;
    monitor->primary = wanted.Primary;
    monitor->x = wanted.Area.Left;
    monitor->y = wanted.Area.Top;
    monitor->width = wanted.Area.Right - wanted.Area.Left;
    monitor->height = wanted.Area.Bottom - wanted.Area.Top;
    // Millimetres at four pixels each: 1024 pixels become 256 mm, about 102 pixels per inch.
    monitor->mwidth = monitor->width / 4;
    monitor->mheight = monitor->height / 4;
    XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
    names_.push_back(name);
    XRRFreeMonitors(monitor);
    XSync(display_, False);
}

void FakeMonitors::Remove(const char* name) {
    Atom atom = Intern(display_, name);
    XRRDeleteMonitor(display_, DefaultRootWindow(display_), atom);
    // Forgotten here so that the destructor does not delete it a second time.
    names_.erase(std::remove(names_.begin(), names_.end(), atom), names_.end());
    XSync(display_, False);
}

// Uses the borrowed connection, which must still be open at this point.
FakeMonitors::~FakeMonitors() {
    for (Atom name : names_) {
        XRRDeleteMonitor(display_, DefaultRootWindow(display_), name);
    }
    XSync(display_, False);
}

void BackendTest::SetUp() { Open(SharedDisplay()); }

void BackendTest::Open(const std::string& display) {
    // OpenBackend takes no display name, so the choice travels through the environment and stays
    // set afterwards.
    setenv("DISPLAY", display.c_str(), 1);
    std::string error;
    backend_ = platform::OpenBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
    // Overwrites probe_, so a test that opened its own must close it first.
    probe_ = XOpenDisplay(display.c_str());
    ASSERT_NE(probe_, nullptr);
}

void BackendTest::TearDown() {
    backend_.reset();
    // Null when Open stopped at a failed assertion.
    if (probe_ != nullptr) {
        XCloseDisplay(probe_);
    }
}

// The waker's timer keeps WaitMessage from blocking past the limit on a quiet server. done() is
// called again after each message or wait, so it must bear repeated calls.
bool BackendTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    Waker waker;
    WindowHandle wakerWindow = P().CreateMessageWindow(waker);
    P().SetTimer(wakerWindow, 1, 10);
    // The backend's requests go out before done() looks from outside.
    P().WaitMessage();
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool held = false;
    // done() comes before the clock, so it is asked at least once even with a limit of zero.
    while (!(held = done()) && std::chrono::steady_clock::now() < deadline) {
        platform::Message message;
        if (P().TakeMessage(message)) {
            P().DispatchToHandler(message);
        } else {
            P().WaitMessage();
        }
    }
    // One more wait flushes what the last dispatch drew.
    P().SetTimer(wakerWindow, 1, 10);
    P().WaitMessage();
    // The waker lives on this stack frame, so its window must go before the return.
    P().DestroyWindow(wakerWindow);
    return held;
}

void BackendTest::Pump(std::chrono::milliseconds duration) {
    auto end = std::chrono::steady_clock::now() + duration;
    // The extra second lets the condition end the loop, not the limit: 40 ms runs under a limit of
    // 1040 ms.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, duration + 1s);
}

WindowHandle BackendTest::ShowWindow(RecordingHandler& handler, platform::Size client,
                                     platform::Point position) {
    platform::WindowStyle style;
    style.Caption = "Test";
    style.Position = position;
    style.ClientSize = client;
    WindowHandle window = P().CreateFormWindow(style, handler);
    P().ShowWindow(window, platform::ShowCommand::Normal);
    // Paints is not reset, so a handler that has painted before ends this wait at once.
    EXPECT_TRUE(PumpUntil([&] { return handler.Paints > 0; }));
    return window;
}

// Does not run the backend's loop; pump first if a change is still to be drawn.
Snapshot BackendTest::Read(WindowHandle window, platform::Rect area) {
    XSync(probe_, False);
    const int width = area.Right - area.Left;
    const int height = area.Bottom - area.Top;
    // The handle serves as the X window id, which is valid on the probe's connection too.
    std::optional<xclient::Picture> picture =
        xclient::Capture(probe_, static_cast<Window>(window), area.Left, area.Top, width, height);
    if (!picture) {
        ADD_FAILURE() << "XGetImage failed";
        picture = xclient::Picture{width, height, {}};
        picture->Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    return {area.Left, area.Top, std::move(*picture)};
}

// Costs a capture per call; for many pixels, one Read is cheaper.
ColorRef BackendTest::PixelAt(WindowHandle window, int x, int y) {
    return Read(window, {x, y, x + 1, y + 1}).At(x, y);
}

} // namespace x11test

// The tests share one private server, or the one that CLOCK_X11_TEST_DISPLAY
// names (without a window manager).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Outlives the test run, and its destructor stops the server if one was started.
    x11test::XvfbServer server;
    // An empty value counts as unset.
    if (const char* given = std::getenv("CLOCK_X11_TEST_DISPLAY"); given != nullptr && *given) {
        x11test::gSharedDisplay = given;
    } else {
        std::string error = server.Start();
        if (!error.empty()) {
            std::fprintf(stderr, "x11_backend_tests: %s\n", error.c_str());
            return 1;
        }
        x11test::gSharedDisplay = server.Display();
    }
    return RUN_ALL_TESTS();
}
