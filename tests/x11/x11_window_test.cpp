// What the backend tells the window manager about its windows, read back
// from the server, and how the windows take input and changes of size.
#include "X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <unistd.h>

namespace x11test {
namespace {

using platform::Size;
using platform::WindowStyle;

// _MOTIF_WM_HINTS bits.
constexpr unsigned long kFunctionsAndDecorations = 1 | 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16,
                        kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16,
                        kDecorMinimize = 32, kDecorMaximize = 64;

int MapState(Display* display, WindowHandle window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
    return attributes.map_state;
}

class WindowTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        app_ = P().CreateApplicationWindow("clock");
        clock_ = P().CreateFormWindow(ClockStyle(app_), handler_);
        Pump(20ms);
    }

    XSizeHints NormalHints() {
        XSizeHints hints{};
        long supplied = 0;
        EXPECT_TRUE(XGetWMNormalHints(probe_, static_cast<Window>(clock_), &hints, &supplied));
        return hints;
    }

    RecordingHandler handler_;
    WindowHandle app_ = 0;
    WindowHandle clock_ = 0;
};

TEST_F(WindowTest, ApplicationWindowIsAHiddenGroupLeaderWithTheClass) {
    EXPECT_EQ(MapState(probe_, app_), IsUnmapped);
    EXPECT_EQ(StringProperty(probe_, app_, "WM_CLASS"), std::string("clock\0Clock\0", 12));
    XWMHints* hints = XGetWMHints(probe_, static_cast<Window>(app_));
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & WindowGroupHint);
    EXPECT_EQ(hints->window_group, static_cast<Window>(app_));
    XFree(hints);
}

TEST_F(WindowTest, WindowCarriesItsNamesClassAndGroup) {
    EXPECT_EQ(StringProperty(probe_, clock_, "WM_NAME"), "Clock");
    EXPECT_EQ(StringProperty(probe_, clock_, "_NET_WM_NAME"), "Clock");
    EXPECT_EQ(StringProperty(probe_, clock_, "WM_CLASS"), std::string("clock\0Clock\0", 12));
    XWMHints* hints = XGetWMHints(probe_, static_cast<Window>(clock_));
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->window_group, static_cast<Window>(app_));
    XFree(hints);
    EXPECT_TRUE(HasAtom(LongProperty(probe_, clock_, "WM_PROTOCOLS"),
                        Intern(probe_, "WM_DELETE_WINDOW")));
    EXPECT_EQ(LongProperty(probe_, clock_, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
    EXPECT_FALSE(StringProperty(probe_, clock_, "WM_CLIENT_MACHINE").empty());
    EXPECT_EQ(LongProperty(probe_, clock_, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{Intern(probe_, "_NET_WM_WINDOW_TYPE_NORMAL")});
}

TEST_F(WindowTest, FixedSizeHintsFollowTheClientSize) {
    XSizeHints hints = NormalHints();
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | USPosition | PPosition | PWinGravity),
              PMinSize | PMaxSize | USPosition | PPosition | PWinGravity);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);
    EXPECT_EQ(hints.min_width, 138);
    EXPECT_EQ(hints.max_width, 138);
    EXPECT_EQ(hints.min_height, 136);
    EXPECT_EQ(hints.max_height, 136);

    P().SetClientSize(clock_, {170, 167});
    Pump(20ms);
    hints = NormalHints();
    EXPECT_EQ(hints.min_width, 170);
    EXPECT_EQ(hints.max_width, 170);
    EXPECT_EQ(hints.min_height, 167);
    EXPECT_EQ(hints.max_height, 167);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{170, 167}));
    // The size goes into the window when it is shown, and later at once.
    for (Size size : {Size{170, 167}, Size{200, 190}}) {
        P().SetClientSize(clock_, size);
        P().ShowWindow(clock_, platform::ShowCommand::Normal);
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        ASSERT_TRUE(PumpUntil([&] {
            XGetGeometry(probe_, static_cast<Window>(clock_), &root, &x, &y, &width, &height,
                         &border, &depth);
            return width == static_cast<unsigned>(size.Width) &&
                   height == static_cast<unsigned>(size.Height);
        })) << width
            << "x" << height;
    }
}

TEST_F(WindowTest, SizeableWindowHasNoFixedSize) {
    WindowStyle style = ClockStyle(app_);
    style.Sizeable = true;
    RecordingHandler handler;
    WindowHandle window = P().CreateFormWindow(style, handler);
    Pump(20ms);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe_, static_cast<Window>(window), &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), 0);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);
}

TEST_F(WindowTest, TopMostIsStatedBeforeTheWindowIsShown) {
    EXPECT_EQ(MapState(probe_, clock_), IsUnmapped);
    EXPECT_TRUE(HasAtom(LongProperty(probe_, clock_, "_NET_WM_STATE"),
                        Intern(probe_, "_NET_WM_STATE_ABOVE")));
}

struct MotifCase {
    bool MinimizeBox;
    bool MaximizeBox;
    bool Sizeable;
    unsigned long Functions;
    unsigned long Decorations;
};

class MotifHintsTest : public WindowTest, public ::testing::WithParamInterface<MotifCase> {};

TEST_P(MotifHintsTest, FunctionsAndDecorationsFollowTheStyle) {
    const MotifCase& c = GetParam();
    WindowStyle style = ClockStyle(app_);
    style.MinimizeBox = c.MinimizeBox;
    style.MaximizeBox = c.MaximizeBox;
    style.Sizeable = c.Sizeable;
    RecordingHandler handler;
    WindowHandle window = P().CreateFormWindow(style, handler);
    Pump(20ms);
    std::vector<unsigned long> hints = LongProperty(probe_, window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(hints.size(), 5u);
    EXPECT_EQ(hints[0], kFunctionsAndDecorations);
    EXPECT_EQ(hints[1], c.Functions);
    EXPECT_EQ(hints[2], c.Decorations);
}

INSTANTIATE_TEST_SUITE_P(Styles, MotifHintsTest,
                         ::testing::Values(
                             // The clock: move, minimise and close; no maximise, no resize.
                             MotifCase{true, false, false, kFuncMove | kFuncMinimize | kFuncClose,
                                       kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize},
                             MotifCase{false, false, false, kFuncMove | kFuncClose,
                                       kDecorBorder | kDecorTitle | kDecorMenu},
                             MotifCase{true, true, true,
                                       kFuncResize | kFuncMove | kFuncMinimize | kFuncMaximize |
                                           kFuncClose,
                                       kDecorBorder | kDecorResize | kDecorTitle | kDecorMenu |
                                           kDecorMinimize | kDecorMaximize}));

TEST_F(WindowTest, IconGoesOnTheApplicationAndEveryWindow) {
    platform::IconImage icon{2, 2, {0xFF0000FF, 0xFF00FF00, 0x00000000, 0x80FFFFFF}};
    P().SetApplicationIcon(icon);
    RecordingHandler handler;
    WindowHandle later = P().CreateFormWindow(ClockStyle(app_), handler);
    Pump(20ms);
    std::vector<unsigned long> expected{2, 2, 0xFF0000FF, 0xFF00FF00, 0x00000000, 0x80FFFFFF};
    EXPECT_EQ(LongProperty(probe_, app_, "_NET_WM_ICON"), expected);
    EXPECT_EQ(LongProperty(probe_, clock_, "_NET_WM_ICON"), expected);
    EXPECT_EQ(LongProperty(probe_, later, "_NET_WM_ICON"), expected);
}

TEST_F(WindowTest, ShowAndHideMapAndWithdraw) {
    P().SetWindowPosition(clock_, {200, 150});
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0; }));
    EXPECT_EQ(MapState(probe_, clock_), IsViewable);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(probe_, static_cast<Window>(clock_), DefaultRootWindow(probe_), 0, 0, &x,
                          &y, &child);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    // Without a window manager there is no frame, and nothing to wait for.
    EXPECT_EQ(P().GetWindowSize(clock_), (Size{138, 136}));
    ASSERT_FALSE(handler_.Sizes.empty()) << "no size after showing";
    EXPECT_EQ(handler_.Sizes.front(), (Size{138, 136}));

    P().ShowWindow(clock_, platform::ShowCommand::Hide);
    Pump(20ms);
    EXPECT_EQ(MapState(probe_, clock_), IsUnmapped);
}

// A size from outside is reported as it comes; a window of fixed size then
// asks for its own again, which the server, with no manager, grants, and
// repaints, as the face may have been drawn around the other centre.
TEST_F(WindowTest, SizeFromOutsideIsReportedAndAFixedSizeComesBack) {
    WindowStyle style = ClockStyle(app_);
    style.Sizeable = true;
    style.Position = {0, 0};
    RecordingHandler sizeableHandler;
    WindowHandle sizeable = P().CreateFormWindow(style, sizeableHandler);
    P().ShowWindow(sizeable, platform::ShowCommand::Normal);
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0 && sizeableHandler.Paints > 0; }));
    const std::size_t shown = handler_.Sizes.size();
    XResizeWindow(probe_, static_cast<Window>(sizeable), 200, 180);
    XResizeWindow(probe_, static_cast<Window>(clock_), 200, 180);
    XFlush(probe_);
    ASSERT_TRUE(PumpUntil([&] {
        return sizeableHandler.Sizes.back() == Size{200, 180} && handler_.Sizes.size() == shown + 2;
    })) << "sizes reported: "
        << handler_.Sizes.size() - shown;
    // The exposure of the larger window came before the size went back.
    const int paints = handler_.Paints;
    EXPECT_TRUE(PumpUntil([&] { return handler_.Paints > paints; })) << "no repaint";
    EXPECT_EQ(handler_.Sizes[shown], (Size{200, 180}));
    EXPECT_EQ(handler_.Sizes.back(), (Size{138, 136}));
    EXPECT_EQ(P().GetClientSize(clock_), (Size{138, 136}));
    EXPECT_EQ(P().GetClientSize(sizeable), (Size{200, 180}));
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(probe_, static_cast<Window>(clock_), &root, &x, &y, &width, &height, &border,
                 &depth);
    EXPECT_EQ(width, 138u);
    EXPECT_EQ(height, 136u);
}

// A size change repaints the whole client area, not only the part it
// adds: a face drawn for the old size must not stay behind, whether the
// window grew or shrank.
TEST_F(WindowTest, SizeChangeRepaintsTheWholeClientArea) {
    constexpr ColorRef kRed = 0x0000FF;
    constexpr ColorRef kWhite = 0xFFFFFF;
    RecordingHandler handler;
    handler.OnPaint = [](platform::DeviceContext& dc) {
        dc.SelectBrush({kWhite});
        dc.FillRect({0, 0, 400, 400});
    };
    WindowHandle window = ShowWindow(handler, {138, 136});
    for (Size size : {Size{300, 280}, Size{100, 90}}) {
        SCOPED_TRACE(size.Width);
        // A tick's face, drawn straight on the window.
        platform::DeviceContext* dc = P().GetDC(window);
        ASSERT_NE(dc, nullptr);
        dc->SelectBrush({kRed});
        dc->FillRect({0, 0, 400, 400});
        P().ReleaseDC(window, dc);
        ASSERT_TRUE(PumpUntil([&] { return PixelAt(window, 5, 5) == kRed; }));
        const int paints = handler.Paints;
        XResizeWindow(probe_, static_cast<Window>(window), static_cast<unsigned>(size.Width),
                      static_cast<unsigned>(size.Height));
        XFlush(probe_);
        ASSERT_TRUE(PumpUntil([&] {
            return handler.Paints > paints && P().GetClientSize(window) == size;
        })) << "no repaint after the size change";
        Snapshot face = Read(window, {0, 0, size.Width, size.Height});
        EXPECT_EQ(face.Count(kRed), 0)
            << "the old face stayed";
    }
}

// Another client destroys the window after a tick has drawn on it: the run
// ends with exit code 1 and one line that says so. The drawing that was on
// its way to the window, and the teardown's own destruction of it, are
// refused by the server without a word more.
TEST_F(WindowTest, WindowDestroyedByAnotherClientEndsTheRunWithOneLine) {
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0; }));
    platform::DeviceContext* dc = P().GetDC(clock_);
    ASSERT_NE(dc, nullptr);
    XDestroyWindow(probe_, static_cast<Window>(clock_));
    XSync(probe_, False);
    ::testing::internal::CaptureStderr();
    dc->FillRect({0, 0, 10, 10});
    std::optional<platform::Message> quit;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!quit && std::chrono::steady_clock::now() < deadline) {
        platform::Message message;
        if (!P().TakeMessage(message)) {
            P().WaitMessage();
        } else if (message.Kind == platform::MessageKind::Quit) {
            quit = message;
        } else {
            P().DispatchToHandler(message);
        }
    }
    backend_.reset();
    std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(quit.has_value()) << "the run went on without its window";
    EXPECT_EQ(quit->Param, 1);
    EXPECT_EQ(errors, "clock: the window \"Clock\" was destroyed by another program\n");
}

// A request that the server refuses is reported once, however often it
// comes, and the program goes on. The application window selects no
// events, so nothing tells the backend that another client destroyed it.
TEST_F(WindowTest, RecurringProtocolErrorIsReportedOnce) {
    XDestroyWindow(probe_, static_cast<Window>(app_));
    XSync(probe_, False);
    ::testing::internal::CaptureStderr();
    RecordingHandler ticker;
    WindowHandle timer = P().CreateMessageWindow(ticker);
    P().SetTimer(timer, 1, 10);
    ticker.OnTimer = [&](int) { P().SetApplicationIcon({1, 1, {0xFF000000}}); };
    bool ticked = PumpUntil([&] { return ticker.Timers.size() >= 5; });
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ticked);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("clock: X error: BadWindow", 0), 0u) << errors;
}

// The screen is the primary monitor, and positions count from its corner,
// as on Windows, where the primary monitor's corner is the origin.
TEST_F(WindowTest, ScreenIsThePrimaryMonitor) {
    if (!FakeMonitors::Supported(probe_)) {
        GTEST_SKIP() << "the server has no RandR 1.5 monitors";
    }
    struct Case {
        const char* Name;
        std::vector<MonitorLayout> Monitors;
        Size Screen;
        platform::Point Corner;
    };
    const std::vector<Case> cases = {
        {"the server's own", {}, {1024, 768}, {0, 0}},
        {"primary on the right",
         {{"left", false, {0, 0, 400, 768}}, {"right", true, {400, 0, 1024, 768}}},
         {624, 768},
         {400, 0}},
        {"none primary: the first",
         {{"top", false, {0, 0, 1024, 300}}, {"bottom", false, {0, 300, 1024, 768}}},
         {1024, 300},
         {0, 0}},
    };
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    for (const Case& c : cases) {
        FakeMonitors monitors(probe_, c.Monitors);
        EXPECT_EQ(P().GetScreenSize(), c.Screen) << c.Name;
        P().SetWindowPosition(clock_, {10, 20});
        Pump(20ms);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(probe_, static_cast<Window>(clock_), DefaultRootWindow(probe_), 0, 0,
                              &x, &y, &child);
        EXPECT_EQ(x, c.Corner.X + 10) << c.Name;
        EXPECT_EQ(y, c.Corner.Y + 20) << c.Name;
    }
}

// Once the monitors change, a window of which less than half lies on any
// one of them comes back centred on the primary; nothing else moves it.
TEST_F(WindowTest, WindowLeftOffTheMonitorsComesBackCentredOnThePrimary) {
    if (!FakeMonitors::Supported(probe_)) {
        GTEST_SKIP() << "the server has no RandR 1.5 monitors";
    }
    const platform::Rect leftArea{0, 0, 512, 768}, rightArea{512, 0, 1024, 768};
    // The left monitor takes the server's output, so that no monitor spans
    // the whole screen.
    const MonitorLayout left{"left", false, leftArea, true}, right{"right", true, rightArea};
    FakeMonitors monitors(probe_, {left, right});
    const Size client = ClockStyle(app_).ClientSize;
    const platform::Point centre{(512 - client.Width) / 2, (768 - client.Height) / 2};
    const platform::Point onRight{512 + centre.X, centre.Y};
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    P().SetWindowPosition(clock_, centre);
    struct Step {
        const char* Name;
        std::function<void()> Change;
        platform::Point Expected;
    };
    const std::vector<Step> steps = {
        {"placed in the primary's centre", [] {}, onRight},
        {"the primary moves to the other monitor: it stays",
         [&] { monitors.Set({"left", true, leftArea, true}); }, onRight},
        {"dragged mostly off the screen: it stays while the monitors do not change",
         [&] { XMoveWindow(probe_, static_cast<Window>(clock_), 1000, 300); }, {1000, 300}},
        {"a monitor goes: the window mostly off comes back to the primary",
         [&] { monitors.Remove("left"); }, onRight},
        {"a monitor comes: the window on another stays",
         [&] { monitors.Set({"left", true, leftArea, true}); }, onRight},
        {"the monitor under it goes: centred on the primary",
         [&] { monitors.Remove("right"); }, centre},
    };
    auto place = [&] {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(probe_, static_cast<Window>(clock_), DefaultRootWindow(probe_), 0, 0,
                              &x, &y, &child);
        return platform::Point{x, y};
    };
    for (const Step& step : steps) {
        step.Change();
        XSync(probe_, False);
        // A close request sent last comes back last: once it has, every
        // event of the change has been taken, and the round trip of
        // GetScreenSize has the backend's requests carried out.
        const int closes = handler_.Closes;
        SendDeleteWindow(probe_, clock_);
        ASSERT_TRUE(PumpUntil([&] { return handler_.Closes > closes; })) << step.Name;
        P().GetScreenSize();
        platform::Point at = place();
        EXPECT_EQ(at, step.Expected) << step.Name << ": at " << at.X << "," << at.Y;
    }
}

// A client that stands in for a window manager: it holds the root's
// substructure redirection, so that the backend's configure requests and
// _NET_WM_STATE messages come to it, and it answers them as told.
class FakeManagerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root_ = DefaultRootWindow(probe_);
        XSelectInput(probe_, root_, SubstructureRedirectMask);
        XSync(probe_, False);
    }
    void TearDown() override {
        XSelectInput(probe_, root_, NoEventMask);
        XSync(probe_, False);
        WindowTest::TearDown();
    }

    // Serves the backend until it asks for nothing more. Each round ends
    // once the backend has taken every event sent so far (a close request
    // sent last comes back to it last), has had its requests carried out (a
    // query that waits for its reply), and the stand-in has answered them.
    void Serve(bool grant) {
        int answered = 1;
        while (answered > 0 && !HasFailure()) {
            const int closes = handler_.Closes;
            SendDeleteWindow(probe_, clock_);
            ASSERT_TRUE(PumpUntil([&] { return handler_.Closes > closes; }));
            P().GetScreenSize();
            XSync(probe_, False);
            answered = 0;
            while (XPending(probe_) > 0) {
                XEvent event;
                XNextEvent(probe_, &event);
                answered += Answer(event, grant) ? 1 : 0;
            }
        }
    }

    // Tells whether the event was a request of the backend's.
    bool Answer(const XEvent& event, bool grant) {
        if (event.type == MapRequest) {
            ++mapRequests_;
            if (onMapRequest_) {
                onMapRequest_(event.xmaprequest.window);
            }
            XMapWindow(probe_, event.xmaprequest.window);
            if (reportOnMap_) {
                Geometry placed = GeometryOf(event.xmaprequest.window);
                ReportPlace(event.xmaprequest.window, placed.X, placed.Y);
            }
        } else if (event.type == ConfigureRequest) {
            ++configureRequests_;
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            lastRequest_ = request;
            if (grant) {
                XWindowChanges changes{};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                XConfigureWindow(
                    probe_, request.window,
                    static_cast<unsigned>(request.value_mask & (CWX | CWY | CWWidth | CWHeight)),
                    &changes);
            } else {
                // As a tiling manager refuses: the size it keeps, sent again.
                XEvent kept{};
                kept.xconfigure.type = ConfigureNotify;
                kept.xconfigure.event = kept.xconfigure.window = request.window;
                kept.xconfigure.width = 300;
                kept.xconfigure.height = 200;
                XSendEvent(probe_, request.window, False, StructureNotifyMask, &kept);
            }
        } else if (event.type == CreateNotify) {
            extentsAsked_ = 0;
            return false;
        } else if (event.type == ClientMessage &&
                   event.xclient.message_type == Intern(probe_, "_NET_REQUEST_FRAME_EXTENTS")) {
            ++extentsAsked_;
            SetFrameExtents(static_cast<WindowHandle>(event.xclient.window));
        } else if (event.type == ClientMessage &&
                   event.xclient.message_type == Intern(probe_, "_NET_WM_STATE")) {
            stateMessages_.push_back(event.xclient.data.l[0]);
            stateChanged_.push_back(static_cast<unsigned long>(event.xclient.data.l[1]));
        } else {
            return false;
        }
        XFlush(probe_);
        return true;
    }

    // _NET_WM_STATE as the manager writes it: above, and the states named.
    void SetStates(std::initializer_list<const char*> names) {
        std::vector<long> states{static_cast<long>(Intern(probe_, "_NET_WM_STATE_ABOVE"))};
        for (const char* name : names) {
            states.push_back(static_cast<long>(Intern(probe_, name)));
        }
        XChangeProperty(probe_, static_cast<Window>(clock_), Intern(probe_, "_NET_WM_STATE"),
                        XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    }

    void SetMaximised(bool maximised) {
        if (maximised) {
            SetStates({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
        } else {
            SetStates({});
        }
    }

    struct Geometry {
        int X = 0;
        int Y = 0;
        unsigned Width = 0;
        unsigned Height = 0;
    };
    Geometry GeometryOf(Window window) {
        Geometry geometry;
        Window root = 0;
        unsigned border = 0, depth = 0;
        XGetGeometry(probe_, window, &root, &geometry.X, &geometry.Y, &geometry.Width,
                     &geometry.Height, &border, &depth);
        return geometry;
    }

    // As a reparenting manager reports a place it gave the window: a
    // synthetic ConfigureNotify in root coordinates.
    void ReportPlace(Window window, int x, int y) {
        Geometry geometry = GeometryOf(window);
        XEvent report{};
        report.xconfigure.type = ConfigureNotify;
        report.xconfigure.event = report.xconfigure.window = window;
        report.xconfigure.x = x;
        report.xconfigure.y = y;
        report.xconfigure.width = static_cast<int>(geometry.Width);
        report.xconfigure.height = static_cast<int>(geometry.Height);
        XSendEvent(probe_, window, False, StructureNotifyMask, &report);
        XFlush(probe_);
    }

    void SetFrameExtents(WindowHandle window) {
        const long extents[4] = {1, 1, 20, 1};
        XChangeProperty(probe_, static_cast<Window>(window),
                        Intern(probe_, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(extents), 4);
    }

    Window root_ = 0;
    int extentsAsked_ = 0; // frame-extents requests since the last window was created
    int mapRequests_ = 0;
    std::function<void(Window)> onMapRequest_;
    bool reportOnMap_ = false;
    int configureRequests_ = 0;
    XConfigureRequestEvent lastRequest_{};
    std::vector<long> stateMessages_;         // the action of each _NET_WM_STATE message
    std::vector<unsigned long> stateChanged_; // and its first state
};

// The manager resized the window of fixed size: the window asks for its size
// back, once where that is granted and a few times, then no more, where the
// manager keeps its own. Then the window keeps the manager's size.
TEST_F(FakeManagerTest, SizeNotAskedForIsAskedBackAFewTimesAtMost) {
    struct Case {
        bool Grant = false;
        int Requests = 0;
        Size Kept;
    };
    for (const Case& c : {Case{true, 1, {138, 136}}, Case{false, 3, {300, 200}}}) {
        SCOPED_TRACE(c.Grant ? "granted" : "refused");
        configureRequests_ = 0;
        handler_.Sizes.clear();
        XResizeWindow(probe_, static_cast<Window>(clock_), 300, 200);
        XFlush(probe_);
        Serve(c.Grant);
        EXPECT_EQ(configureRequests_, c.Requests);
        EXPECT_EQ(P().GetClientSize(clock_), c.Kept);
        ASSERT_FALSE(handler_.Sizes.empty());
        EXPECT_EQ(handler_.Sizes.back(), c.Kept);
        // The next case starts from the fixed size.
        P().SetClientSize(clock_, {138, 136});
        Serve(true);
    }
}

// The manager maximised the window of fixed size: one request to undo it
// for each time the state comes, and no fight over the size meanwhile.
TEST_F(FakeManagerTest, MaximisedStateNotAskedForIsUndoneOncePerChange) {
    SetMaximised(true);
    XResizeWindow(probe_, static_cast<Window>(clock_), 1024, 740);
    XFlush(probe_);
    Serve(true);
    ASSERT_EQ(stateMessages_, (std::vector<long>{0})) << "one removal";
    EXPECT_EQ(configureRequests_, 0);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{1024, 740}));

    // The manager writes the state again without a change: nothing more.
    SetMaximised(true);
    Serve(true);
    EXPECT_EQ(stateMessages_.size(), 1u);

    // The manager undoes it; later it maximises again.
    SetMaximised(false);
    XResizeWindow(probe_, static_cast<Window>(clock_), 138, 136);
    Serve(true);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{138, 136}));
    SetMaximised(true);
    Serve(true);
    EXPECT_EQ(stateMessages_, (std::vector<long>{0, 0}));
}

// A key binding or a pager made the window of fixed size fullscreen: undone
// with one request for each time the state comes, and given up after as
// many refusals in a row as a size that was not asked for.
TEST_F(FakeManagerTest, FullscreenStateNotAskedForIsUndoneOncePerChangeAndGivenUp) {
    const unsigned long fullscreen = Intern(probe_, "_NET_WM_STATE_FULLSCREEN");
    SetStates({"_NET_WM_STATE_FULLSCREEN"});
    XResizeWindow(probe_, static_cast<Window>(clock_), 1024, 768);
    XFlush(probe_);
    Serve(true);
    ASSERT_EQ(stateMessages_, (std::vector<long>{0})) << "one removal";
    EXPECT_EQ(stateChanged_, (std::vector<unsigned long>{fullscreen}));
    EXPECT_EQ(configureRequests_, 0) << "no fight over the size meanwhile";
    EXPECT_EQ(P().GetClientSize(clock_), (Size{1024, 768}));

    // Written again without a change: nothing more.
    SetStates({"_NET_WM_STATE_FULLSCREEN"});
    Serve(true);
    EXPECT_EQ(stateMessages_.size(), 1u);

    // A manager that puts the state back each time, at the same size: two
    // more removals, then the window keeps what the manager insists on.
    for (int i = 0; i < 4; ++i) {
        SetStates({});
        Serve(true);
        SetStates({"_NET_WM_STATE_FULLSCREEN"});
        Serve(true);
    }
    EXPECT_EQ(stateMessages_, (std::vector<long>{0, 0, 0}));
    EXPECT_EQ(stateChanged_, (std::vector<unsigned long>{fullscreen, fullscreen, fullscreen}));
    EXPECT_EQ(configureRequests_, 0);
}

// Opened maximised by the program's own wish, the window keeps that state
// and any size the manager gives it.
TEST_F(FakeManagerTest, MaximisedAsAskedIsLeftAlone) {
    P().ShowWindow(clock_, platform::ShowCommand::Maximized);
    Serve(true);
    stateMessages_.clear();
    configureRequests_ = 0;
    SetMaximised(true);
    XResizeWindow(probe_, static_cast<Window>(clock_), 1024, 740);
    Serve(true);
    EXPECT_TRUE(stateMessages_.empty());
    EXPECT_EQ(configureRequests_, 0);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{1024, 740}));
}

// The form's way to its first show: the client size set (again, or scaled),
// the frame measured, the window centred. The manager sees no configure
// before the map (weston would answer one with a place of its own): the
// window is mapped where, and as large as, it was created, with all its
// properties.
TEST_F(FakeManagerTest, PlacedInTheRequestThatCreatesItAndNotConfiguredBeforeTheMap) {
    for (Size client : {Size{138, 136}, Size{265, 262}}) {
        SCOPED_TRACE(client.Width);
        RecordingHandler handler;
        WindowHandle window = P().CreateFormWindow(ClockStyle(app_), handler);
        Serve(true);
        configureRequests_ = 0;
        mapRequests_ = 0;
        int configuresBeforeMap = -1;
        Geometry mapped;
        XSizeHints hints{};
        std::vector<unsigned long> states, motif;
        std::string name;
        onMapRequest_ = [&](Window xid) {
            configuresBeforeMap = configureRequests_;
            mapped = GeometryOf(xid);
            long supplied = 0;
            XGetWMNormalHints(probe_, xid, &hints, &supplied);
            states = LongProperty(probe_, xid, "_NET_WM_STATE");
            motif = LongProperty(probe_, xid, "_MOTIF_WM_HINTS");
            name = StringProperty(probe_, xid, "_NET_WM_NAME");
        };
        P().SetClientSize(window, {client.Width, 136});
        P().SetClientSize(window, client);
        Size outer = P().GetWindowSize(window);
        Size screen = P().GetScreenSize();
        platform::Point centre{(screen.Width - outer.Width) / 2,
                               (screen.Height - outer.Height) / 2};
        P().SetWindowPosition(window, centre);
        P().ShowWindow(window, platform::ShowCommand::Normal);
        Serve(true);
        onMapRequest_ = nullptr;
        ASSERT_EQ(mapRequests_, 1);
        EXPECT_EQ(configuresBeforeMap, 0);
        EXPECT_EQ(configureRequests_, 0) << "nor after it";
        EXPECT_EQ(mapped.X, centre.X);
        EXPECT_EQ(mapped.Y, centre.Y);
        EXPECT_EQ(mapped.Width, static_cast<unsigned>(client.Width));
        EXPECT_EQ(mapped.Height, static_cast<unsigned>(client.Height));
        EXPECT_EQ(hints.min_width, client.Width);
        EXPECT_EQ(hints.max_height, client.Height);
        EXPECT_TRUE(HasAtom(states, Intern(probe_, "_NET_WM_STATE_ABOVE")));
        EXPECT_EQ(motif.size(), 5u);
        EXPECT_EQ(name, "Clock");
        EXPECT_TRUE(PumpUntil([&] { return handler.Paints > 0; })) << "not drawn once shown";
        EXPECT_EQ(P().GetClientSize(window), client);
        P().DestroyWindow(window);
    }
}

// A manager that writes _NET_FRAME_EXTENTS only when asked (i3): the window
// it manages carries them, although the answer to the measure before the
// map came too late and to the window that the first map replaced.
TEST_F(FakeManagerTest, FrameExtentsAskedForOnTheWindowThatIsMapped) {
    const Window check = XCreateSimpleWindow(probe_, root_, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(probe_, root_, Intern(probe_, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XSelectInput(probe_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(probe_, False);
    RecordingHandler handler;
    WindowHandle window = P().CreateFormWindow(ClockStyle(app_), handler);
    ASSERT_EQ(P().GetWindowSize(window), (Size{138, 136})) << "no answer within the wait";
    P().SetWindowPosition(window, {443, 316});
    int askedAtMap = -1;
    onMapRequest_ = [&](Window) { askedAtMap = extentsAsked_; };
    P().ShowWindow(window, platform::ShowCommand::Normal);
    Serve(true);
    onMapRequest_ = nullptr;
    EXPECT_EQ(askedAtMap, 1) << "asked once for the window mapped, after it was created";
    EXPECT_EQ(LongProperty(probe_, static_cast<Window>(window), "_NET_FRAME_EXTENTS"),
              (std::vector<unsigned long>{1, 1, 20, 1}));
    P().DestroyWindow(window);
    XDeleteProperty(probe_, root_, Intern(probe_, "_NET_SUPPORTING_WM_CHECK"));
    XDestroyWindow(probe_, check);
    XSync(probe_, False);
}

// A manager that reports the frame only after the map (fluxbox), however
// late: the window centred with a frame of the client's size goes, with one
// move, where the integer halves put the real frame. A window placed
// elsewhere stays, and so does one that someone else moved before the
// frame came, whether a reparenting manager reported the move (a synthetic
// event) or the server did when the manager moved the window itself.
TEST_F(FakeManagerTest, CenteredWindowIsCenteredAgainByTheFrameUnlessSomeoneElseMovedIt) {
    enum class Before { Nothing, SyntheticMove, RealMove };
    struct Case {
        const char* Name = "";
        platform::Point Position;
        Before Meanwhile = Before::Nothing;
        int Requests = 0;
    };
    reportOnMap_ = true;
    // 1024 x 768: the client's size centred, and anywhere else.
    for (const Case& c :
         {Case{"centred", {443, 316}, Before::Nothing, 1},
          Case{"elsewhere", {10, 20}, Before::Nothing, 0},
          Case{"moved, reported by the manager", {443, 316}, Before::SyntheticMove, 0},
          Case{"moved by the manager itself", {443, 316}, Before::RealMove, 0}}) {
        SCOPED_TRACE(c.Name);
        RecordingHandler handler;
        WindowHandle window = P().CreateFormWindow(ClockStyle(app_), handler);
        ASSERT_EQ(P().GetWindowSize(window), (Size{138, 136})) << "a frame before the map";
        P().SetWindowPosition(window, c.Position);
        P().ShowWindow(window, platform::ShowCommand::Normal);
        Serve(true);
        ASSERT_TRUE(PumpUntil([&] { return handler.Paints > 0; }));
        // What comes between the map and the frame: the manager reports
        // the place again (a restack) and the window is drawn; or someone
        // moves it.
        const auto xid = static_cast<Window>(window);
        ReportPlace(xid, c.Position.X, c.Position.Y);
        Serve(true);
        if (c.Meanwhile == Before::SyntheticMove) {
            ReportPlace(xid, 100, 120);
        } else if (c.Meanwhile == Before::RealMove) {
            XMoveWindow(probe_, xid, 100, 120);
        }
        Serve(true);
        configureRequests_ = 0;
        SetFrameExtents(window);
        Serve(true);
        EXPECT_EQ(configureRequests_, c.Requests);
        if (c.Requests == 1) {
            EXPECT_EQ(lastRequest_.x, (1024 - 140) / 2);
            EXPECT_EQ(lastRequest_.y, (768 - 157) / 2);
            XSizeHints hints{};
            long supplied = 0;
            XGetWMNormalHints(probe_, xid, &hints, &supplied);
            EXPECT_EQ(hints.win_gravity, NorthWestGravity) << "the corner is the frame's";
        }
        P().DestroyWindow(window);
    }
}

} // namespace
} // namespace x11test
