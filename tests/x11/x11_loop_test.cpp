// The message queue: its order, the timers on monotonic deadlines, the
// repaint of exposed areas, and waiting without spinning.
#include "X11TestSupport.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <thread>

namespace x11test {
namespace {

using platform::Message;
using platform::MessageKind;
using Clock = std::chrono::steady_clock;

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kGreen = 0x00FF00;

class LoopTest : public BackendTest {
protected:
    // Runs the loop until the handler has seen count timer messages,
    // counting the waits on the way.
    int RunTicks(const RecordingHandler& handler, std::size_t count) {
        int waits = 0;
        auto deadline = Clock::now() + 10s;
        while (handler.Timers.size() < count && Clock::now() < deadline) {
            Message message;
            if (P().TakeMessage(message)) {
                P().DispatchToHandler(message);
            } else {
                P().WaitMessage();
                ++waits;
            }
        }
        return waits;
    }
};

TEST_F(LoopTest, QuitComesBeforeADueTimerAndCarriesTheExitCode) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    ASSERT_TRUE(P().SetTimer(window, 5, 10));
    std::this_thread::sleep_for(30ms);
    P().PostQuitMessage(3);
    Message message;
    ASSERT_TRUE(P().TakeMessage(message));
    EXPECT_EQ(message.Kind, MessageKind::Quit);
    EXPECT_EQ(message.Param, 3);
    ASSERT_TRUE(P().TakeMessage(message));
    EXPECT_EQ(message.Kind, MessageKind::Timer);
    EXPECT_EQ(message.Window, window);
    EXPECT_EQ(message.Param, 5);
    P().DispatchToHandler(message);
    EXPECT_EQ(handler.Timers, std::vector<int>{5});
}

TEST_F(LoopTest, TimersReachTheirOwnWindowWithTheirId) {
    RecordingHandler first;
    RecordingHandler second;
    WindowHandle a = P().CreateMessageWindow(first);
    WindowHandle b = P().CreateMessageWindow(second);
    ASSERT_TRUE(P().SetTimer(a, 1, 20));
    ASSERT_TRUE(P().SetTimer(b, 2, 20));
    ASSERT_TRUE(PumpUntil([&] { return !first.Timers.empty() && !second.Timers.empty(); }));
    EXPECT_EQ(first.Timers.front(), 1);
    EXPECT_EQ(second.Timers.front(), 2);
}

// Each wait lasts until the next deadline: one wake-up per tick.
TEST_F(LoopTest, WaitsOncePerTickWithoutSpinning) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    ASSERT_TRUE(P().SetTimer(window, 1, 50));
    int waits = RunTicks(handler, 6);
    EXPECT_EQ(handler.Timers.size(), 6u);
    EXPECT_EQ(waits, 6);
}

// A handler that stalls for several intervals gets one message for all of
// them, and the ticks after it stay on the original phase.
TEST_F(LoopTest, LateTimerCoalescesAndKeepsItsPhase) {
    constexpr auto kInterval = 200ms;
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    std::vector<Clock::time_point> ticks;
    Clock::time_point armed = Clock::now();
    ASSERT_TRUE(P().SetTimer(window, 1, 200));
    Clock::time_point stallEnd = armed + kInterval * 7 / 2;
    handler.OnTimer = [&](int) {
        ticks.push_back(Clock::now());
        if (ticks.size() == 1) {
            std::this_thread::sleep_until(stallEnd);
        }
    };
    RunTicks(handler, 5);
    ASSERT_EQ(ticks.size(), 5u);
    // Deadlines 2, 3 and 4 intervals after arming passed during the stall;
    // they come as one message, at once.
    EXPECT_LT(ticks[1] - stallEnd, kInterval / 2);
    EXPECT_GE(ticks[2] - armed, kInterval * 4);
    for (std::size_t i = 2; i < ticks.size(); ++i) {
        auto phase = (ticks[i] - armed) % kInterval;
        EXPECT_LT(phase, kInterval / 2) << "tick " << i << " is off the phase of the timer";
    }
}

// An event that arrives while a tick draws must come out of the loop before
// the next tick, although libxcb may read it while it writes the drawing.
TEST_F(LoopTest, EventArrivingDuringATickIsNotHeldBackToTheNextTick) {
    RecordingHandler windowHandler;
    WindowHandle window = ShowWindow(windowHandler, {50, 50});
    RecordingHandler timerHandler;
    WindowHandle timer = P().CreateMessageWindow(timerHandler);
    std::vector<std::string> order;
    timerHandler.OnTimer = [&](int) {
        order.emplace_back("tick");
        if (order.size() == 1) {
            P().GetDC(window)->FillRect({0, 0, 10, 10}); // something to flush
            SendDeleteWindow(probe_, static_cast<Window>(window));
            XSync(probe_, False);
            std::this_thread::sleep_for(30ms);
        }
    };
    windowHandler.Closes = 0;
    ASSERT_TRUE(P().SetTimer(timer, 1, 400));
    auto deadline = Clock::now() + 5s;
    while (timerHandler.Timers.size() < 2 && Clock::now() < deadline) {
        Message message;
        if (P().TakeMessage(message)) {
            P().DispatchToHandler(message);
            if (message.Kind == MessageKind::Close) {
                order.emplace_back("close");
            }
        } else {
            P().WaitMessage();
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "close", "tick"}));
}

TEST_F(LoopTest, SetTimerAgainRestartsTheIntervalAndKillTimerStopsIt) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    Clock::time_point rearmed;
    ASSERT_TRUE(P().SetTimer(window, 1, 100));
    Clock::time_point tick;
    handler.OnTimer = [&](int) { tick = Clock::now(); };
    Pump(60ms);
    rearmed = Clock::now();
    ASSERT_TRUE(P().SetTimer(window, 1, 100));
    ASSERT_TRUE(PumpUntil([&] { return !handler.Timers.empty(); }));
    EXPECT_GE(tick - rearmed, 100ms);

    P().KillTimer(window, 1);
    handler.Timers.clear();
    Pump(250ms);
    EXPECT_TRUE(handler.Timers.empty());
}

TEST_F(LoopTest, TimerTableRefusesOnlyWhenFull) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    int id = 0;
    while (id < 10000 && P().SetTimer(window, id, 60000)) {
        ++id;
    }
    EXPECT_GE(id, 100) << "the table holds too few timers";
    EXPECT_LT(id, 10000) << "the table is unbounded";
    EXPECT_TRUE(P().SetTimer(window, 0, 60000)) << "re-arming takes no new entry";
    P().KillTimer(window, 0);
    EXPECT_TRUE(P().SetTimer(window, id, 60000));
    EXPECT_FALSE(P().SetTimer(window, id + 1, 60000));
}

TEST_F(LoopTest, DestroyedWindowLosesItsTimers) {
    RecordingHandler handler;
    WindowHandle window = P().CreateMessageWindow(handler);
    ASSERT_TRUE(P().SetTimer(window, 1, 10));
    P().DestroyWindow(window);
    Pump(100ms);
    EXPECT_TRUE(handler.Timers.empty());
}

// Exposures of one window gather into one region; Paint draws only there,
// from GDI's defaults, and the clip is gone afterwards.
TEST_F(LoopTest, PaintIsClippedToTheExposedRegion) {
    RecordingHandler handler;
    handler.OnPaint = [](platform::DeviceContext& dc) { dc.FillRect({0, 0, 100, 100}); };
    WindowHandle window = ShowWindow(handler, {100, 100});
    platform::DeviceContext* dc = P().GetDC(window);
    ASSERT_NE(dc, nullptr);
    dc->SelectBrush({kBlack});
    dc->FillRect({0, 0, 100, 100});
    Pump();
    int paints = handler.Paints;
    XClearArea(probe_, static_cast<Window>(window), 10, 10, 20, 20, True);
    XClearArea(probe_, static_cast<Window>(window), 50, 60, 10, 10, True);
    XFlush(probe_);
    Pump(150ms);
    EXPECT_GT(handler.Paints, paints);
    Snapshot painted = Read(window, {0, 0, 100, 100});
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool exposed = (x >= 10 && x < 30 && y >= 10 && y < 30) ||
                           (x >= 50 && x < 60 && y >= 60 && y < 70);
            ASSERT_EQ(painted.At(x, y), exposed ? kWhite : kBlack) << x << ", " << y;
        }
    }

    dc = P().GetDC(window);
    dc->SelectBrush({kGreen});
    dc->FillRect({0, 0, 100, 100});
    Pump();
    EXPECT_EQ(PixelAt(window, 0, 0), kGreen) << "the clip of the Paint outlived it";
}

} // namespace
} // namespace x11test
