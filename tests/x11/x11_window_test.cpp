// What the backend tells the window manager about its windows, read back
// from the server, and how the windows take input and changes of size.
#include "X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <optional>
#include <unistd.h>

namespace x11test {
namespace {

using platform::Size;
using platform::WindowStyle;

// _MOTIF_WM_HINTS bits.
constexpr long kFunctionsAndDecorations = 1 | 2;
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16,
               kFuncClose = 32;
constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16,
               kDecorMinimize = 32, kDecorMaximize = 64;

WindowStyle ClockStyle(WindowHandle owner) {
    WindowStyle style;
    style.Caption = "Clock";
    style.Position = {350, 158};
    style.ClientSize = {138, 136};
    style.Owner = owner;
    style.TopMost = true;
    style.MaximizeBox = false;
    style.Sizeable = false;
    return style;
}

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
        clock_ = P().CreateWindow(ClockStyle(app_), handler_);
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
                        AtomNamed(probe_, "WM_DELETE_WINDOW")));
    EXPECT_EQ(LongProperty(probe_, clock_, "_NET_WM_PID"), std::vector<long>{getpid()});
    EXPECT_FALSE(StringProperty(probe_, clock_, "WM_CLIENT_MACHINE").empty());
    EXPECT_EQ(
        LongProperty(probe_, clock_, "_NET_WM_WINDOW_TYPE"),
        std::vector<long>{static_cast<long>(AtomNamed(probe_, "_NET_WM_WINDOW_TYPE_NORMAL"))});
}

TEST_F(WindowTest, CaptionChangesBothNames) {
    P().SetWindowCaption(clock_, "Uhr \xC3\xBC");
    Pump(20ms);
    EXPECT_EQ(StringProperty(probe_, clock_, "_NET_WM_NAME"), "Uhr \xC3\xBC");
    EXPECT_EQ(StringProperty(probe_, clock_, "WM_NAME"), "Uhr \xFC") << "Latin-1";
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
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(probe_, static_cast<Window>(clock_), &root, &x, &y, &width, &height, &border,
                 &depth);
    EXPECT_EQ(width, 170u);
    EXPECT_EQ(height, 167u);
}

TEST_F(WindowTest, SizeableWindowHasNoFixedSize) {
    WindowStyle style = ClockStyle(app_);
    style.Sizeable = true;
    RecordingHandler handler;
    WindowHandle window = P().CreateWindow(style, handler);
    Pump(20ms);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe_, static_cast<Window>(window), &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), 0);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);
}

TEST_F(WindowTest, TopMostIsStatedBeforeTheWindowIsShown) {
    EXPECT_EQ(MapState(probe_, clock_), IsUnmapped);
    EXPECT_FALSE(P().IsWindowVisible(clock_));
    EXPECT_TRUE(HasAtom(LongProperty(probe_, clock_, "_NET_WM_STATE"),
                        AtomNamed(probe_, "_NET_WM_STATE_ABOVE")));
}

struct MotifCase {
    bool MinimizeBox;
    bool MaximizeBox;
    bool Sizeable;
    long Functions;
    long Decorations;
};

class MotifHintsTest : public WindowTest, public ::testing::WithParamInterface<MotifCase> {};

TEST_P(MotifHintsTest, FunctionsAndDecorationsFollowTheStyle) {
    const MotifCase& c = GetParam();
    WindowStyle style = ClockStyle(app_);
    style.MinimizeBox = c.MinimizeBox;
    style.MaximizeBox = c.MaximizeBox;
    style.Sizeable = c.Sizeable;
    RecordingHandler handler;
    WindowHandle window = P().CreateWindow(style, handler);
    Pump(20ms);
    std::vector<long> hints = LongProperty(probe_, window, "_MOTIF_WM_HINTS");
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
    WindowHandle later = P().CreateWindow(ClockStyle(app_), handler);
    Pump(20ms);
    std::vector<long> expected{2, 2, 0xFF0000FF, 0xFF00FF00, 0x00000000, 0x80FFFFFF};
    EXPECT_EQ(LongProperty(probe_, app_, "_NET_WM_ICON"), expected);
    EXPECT_EQ(LongProperty(probe_, clock_, "_NET_WM_ICON"), expected);
    EXPECT_EQ(LongProperty(probe_, later, "_NET_WM_ICON"), expected);
}

TEST_F(WindowTest, ShowAndHideMapAndWithdraw) {
    P().SetWindowPosition(clock_, {200, 150});
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0; }));
    EXPECT_EQ(MapState(probe_, clock_), IsViewable);
    EXPECT_TRUE(P().IsWindowVisible(clock_));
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
    EXPECT_FALSE(P().IsWindowVisible(clock_));
}

TEST_F(WindowTest, SizeChangedFromOutsideIsReported) {
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0; }));
    std::size_t sizes = handler_.Sizes.size();
    XResizeWindow(probe_, static_cast<Window>(clock_), 200, 180);
    XFlush(probe_);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Sizes.size() > sizes; }));
    EXPECT_EQ(handler_.Sizes.back(), (Size{200, 180}));
    EXPECT_EQ(P().GetClientSize(clock_), (Size{200, 180}));
}

TEST_F(WindowTest, CloseRequestsAreDroppedWhileDisabled) {
    P().ShowWindow(clock_, platform::ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0; }));
    SendDeleteWindow(probe_, clock_);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Closes == 1; }));

    P().EnableWindow(clock_, false);
    SendDeleteWindow(probe_, clock_);
    Pump(100ms);
    EXPECT_EQ(handler_.Closes, 1);

    P().EnableWindow(clock_, true);
    SendDeleteWindow(probe_, clock_);
    EXPECT_TRUE(PumpUntil([&] { return handler_.Closes == 2; }));
}

TEST_F(WindowTest, MessageWindowHasNoDeviceContextAndIsNeverVisible) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    EXPECT_EQ(P().GetDC(window), nullptr);
    P().ShowWindow(window, platform::ShowCommand::Normal);
    EXPECT_FALSE(P().IsWindowVisible(window));
    EXPECT_NE(P().GetDC(clock_), nullptr);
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
        if (!P().PeekMessage(message)) {
            P().WaitMessage();
        } else if (message.Kind == platform::MessageKind::Quit) {
            quit = message;
        } else {
            P().DispatchMessage(message);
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
    ticker.OnTimer = [&](int) { P().SetWindowCaption(app_, "clock"); };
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
        std::vector<MonitorSpec> Monitors;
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

} // namespace
} // namespace x11test
