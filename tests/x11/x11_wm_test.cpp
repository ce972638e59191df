// The backend under a real window manager (openbox, in a server of its
// own): the frame that centring counts with, the stacking and the states.
#include "X11TestSupport.h"

#include "XvfbServer.h"
#include "tests/xclient/Message.h"
#include "tests/xclient/Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <poll.h>

namespace x11test {
namespace {

using platform::ShowCommand;
using platform::Size;

// The shell's own PATH search, on a fixed command line.
bool OpenboxInstalled() {
    return std::system("command -v openbox >/dev/null 2>&1") == 0; // NOLINT(cert-env33-c)
}

class WindowManagerTest : public BackendTest {
protected:
    static void SetUpTestSuite() {
        if (!OpenboxInstalled()) {
            skip_ = "openbox is not installed";
            return;
        }
        server_ = new XvfbServer;
        error_ = server_->Start();
        if (error_.empty()) {
            error_ = server_->StartWindowManager();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!skip_.empty()) {
            GTEST_SKIP() << skip_;
        }
        ASSERT_TRUE(error_.empty()) << error_;
        Open(server_->Display());
        app_ = P().CreateApplicationWindow("clock");
        clock_ = P().CreateFormWindow(ClockStyle(app_), handler_);
    }

    // The server gives the next test's connection the same window ids. An
    // openbox that lags would unmanage the old window after the new one is
    // mapped, and erase the new one's _NET_WM_STATE on the way. So each test
    // waits until openbox has caught up: openbox answers requests in order,
    // and once it has answered one sent after the window was destroyed, it
    // has let go of the window.
    void TearDown() override {
        backend_.reset();
        if (probe_ != nullptr && skip_.empty()) {
            WaitForWindowManager();
        }
        BackendTest::TearDown();
    }

    void WaitForWindowManager() {
        const XWindow root = DefaultRootWindow(probe_);
        const XWindow marker = XCreateSimpleWindow(probe_, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(probe_, marker, PropertyChangeMask);
        xclient::Send(probe_, marker, {Intern(probe_, "_NET_REQUEST_FRAME_EXTENTS")});
        XFlush(probe_);
        // The answer is the property's change on the marker; the deadline
        // serves only to fail.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool answered = false;
        while (!answered) {
            if (XPending(probe_) == 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd connection{ConnectionNumber(probe_), POLLIN, 0};
                if (left.count() <= 0 ||
                    poll(&connection, 1, static_cast<int>(left.count())) <= 0) {
                    break;
                }
            }
            XEvent event{};
            XNextEvent(probe_, &event);
            answered = event.type == PropertyNotify && event.xproperty.window == marker &&
                       !LongProperty(probe_, marker, "_NET_FRAME_EXTENTS").empty();
        }
        EXPECT_TRUE(answered) << "openbox did not answer _NET_REQUEST_FRAME_EXTENTS within 30 s";
        XDestroyWindow(probe_, marker);
        XSync(probe_, False);
    }

    bool Managed() {
        const auto tree = xclient::QueryTree(probe_, static_cast<Window>(clock_));
        return tree && tree->Parent != tree->Root;
    }

    int MapState() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(probe_, static_cast<Window>(clock_), &attributes);
        return attributes.map_state;
    }

    long WmState() {
        std::vector<unsigned long> state = LongProperty(probe_, clock_, "WM_STATE");
        return state.empty() ? -1 : static_cast<long>(state[0]);
    }

    void ShowAndWait() {
        P().ShowWindow(clock_, ShowCommand::Normal);
        ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > 0 && Managed(); }));
    }

    static inline XvfbServer* server_ = nullptr;
    static inline std::string error_;
    static inline std::string skip_;
    RecordingHandler handler_;
    WindowHandle app_ = 0;
    WindowHandle clock_ = 0;
};

// Centring needs the outer size before the window is first shown; the
// frame then sits where the window was placed.
TEST_F(WindowManagerTest, FrameIsKnownBeforeTheFirstMapAndPlacedAtThePosition) {
    Size outer = P().GetWindowSize(clock_);
    EXPECT_GT(outer.Height, 136) << "no title bar counted";
    EXPECT_GE(outer.Width, 138);
    P().SetWindowPosition(clock_, {200, 150});
    ShowAndWait();
    std::vector<unsigned long> extents = LongProperty(probe_, clock_, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_EQ(outer, (Size{138 + static_cast<int>(extents[0] + extents[1]),
                           136 + static_cast<int>(extents[2] + extents[3])}));
    EXPECT_EQ(P().GetWindowSize(clock_), outer);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(probe_, static_cast<Window>(clock_), DefaultRootWindow(probe_), 0, 0, &x,
                          &y, &child);
    EXPECT_EQ(x, 200 + static_cast<int>(extents[0]));
    EXPECT_EQ(y, 150 + static_cast<int>(extents[2]));
    EXPECT_EQ(P().GetClientSize(clock_), (Size{138, 136}));
}

TEST_F(WindowManagerTest, StaysOnTopOnceManaged) {
    ShowAndWait();
    EXPECT_TRUE(HasAtom(LongProperty(probe_, clock_, "_NET_WM_STATE"),
                        Intern(probe_, "_NET_WM_STATE_ABOVE")));
}

// Started with SW_SHOWMAXIMIZED the window opens maximised, although it
// has neither a maximise box nor a sizeable frame.
TEST_F(WindowManagerTest, MaximisedAtTheFirstShowDespiteTheFixedSize) {
    P().ShowWindow(clock_, ShowCommand::Maximized);
    ASSERT_TRUE(PumpUntil([&] {
        return !handler_.Sizes.empty() && handler_.Sizes.back().Width > 500;
    })) << "the window did not grow";
    Size client = P().GetClientSize(clock_);
    EXPECT_GT(client.Width, 900);
    EXPECT_GT(client.Height, 600);
}

TEST_F(WindowManagerTest, MinimiseKeepsTheSizeAndRestoreRepaints) {
    ShowAndWait();
    P().ShowWindow(clock_, ShowCommand::Minimized);
    ASSERT_TRUE(PumpUntil([&] { return WmState() == IconicState; }));
    EXPECT_EQ(MapState(), IsUnmapped);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{138, 136}));
    int paints = handler_.Paints;
    P().ShowWindow(clock_, ShowCommand::Normal);
    ASSERT_TRUE(PumpUntil([&] { return MapState() == IsViewable && handler_.Paints > paints; }));
    EXPECT_EQ(WmState(), NormalState);
    EXPECT_EQ(P().GetClientSize(clock_), (Size{138, 136}));
}

TEST_F(WindowManagerTest, MinimisedAtTheFirstShowIsNeverViewable) {
    P().ShowWindow(clock_, ShowCommand::Minimized);
    ASSERT_TRUE(PumpUntil([&] { return WmState() == IconicState; }));
    Pump(100ms);
    EXPECT_EQ(MapState(), IsUnmapped);
    EXPECT_EQ(handler_.Paints, 0);
}

} // namespace
} // namespace x11test
