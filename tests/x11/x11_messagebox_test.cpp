// The standard error box: modal over the clock, closed by the usual keys,
// the OK button and the close button, while the clock goes on ticking.
#include "X11TestSupport.h"
#include "tests/xclient/Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace x11test {
namespace {

using platform::Size;

// Tests ShowMessageBox from within its own loop: the call returns only when the box is closed, so
// a 20 ms timer is what lets a test act in the meantime. RunBox hangs a handler on that timer,
// finds the box by its caption through probe_, measures it and passes it to the test's callback on
// each tick. The callback counts ticks to space out its steps, sending keys, clicks and close
// requests as X events. The derived fixtures add the list of ways to close the box and a screen
// split into two monitors.
constexpr unsigned kErrorBox = platform::messagebox::Ok | platform::messagebox::IconError;
// Counted from the start of RunBox, including ticks before the box is found: 250 ticks of 20 ms
// are about 5 seconds.
constexpr int kGiveUpAfterTicks = 250;

struct BoxWindow {
    Window Xid = 0;
    int Tick = 0; // ticks since the box first showed
    int Width = 0;
    int Height = 0;
};

// Each comparison adds 0 or 1. White is not counted, since its green and blue are far above 80.
int RedPixels(const Snapshot& snapshot) {
    int red = 0;
    for (const xclient::Rgb& c : snapshot.Image.Pixels) {
        red += c.R > 180 && c.G < 80 && c.B < 80;
    }
    return red;
}

class MessageBoxTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        app_ = P().CreateApplicationWindow("clock");
        clock_ = P().CreateFormWindow(ClockStyle(app_, {0, 0}), clockHandler_);
        // The tests work out the expected place of the box from this corner: the centre of the 138
        // x 136 clock is at (369, 268).
        P().SetWindowPosition(clock_, {300, 200});
        P().ShowWindow(clock_, platform::ShowCommand::Normal);
        // The clock must be on the screen before a box opens over it, and its paint count must
        // have started.
        ASSERT_TRUE(PumpUntil([&] { return clockHandler_.Paints > 0; }));
        ticker_ = P().CreateMessageWindow(tickHandler_);
        // The ticks go to tickHandler_, apart from the clock's own handler, so they leave the
        // clock's counts alone.
        ASSERT_TRUE(P().SetTimer(ticker_, 1, 20));
    }

    // Runs the box; act runs on every tick of the box's loop once the box is
    // on the screen. A box that never closes is ended by a quit.
    int RunBox(const std::string& text, const std::string& caption, unsigned flags,
               const std::function<void(const BoxWindow&)>& act) {
        BoxWindow box;
        ticks_ = 0;
        tickHandler_.OnTimer = [&](int) {
            ++ticks_;
            // Looked up again on each tick until it is found, then kept for the rest of the run.
            if (box.Xid == 0) {
                box.Xid = FindViewable(caption);
            }
            if (box.Xid != 0) {
                Measure(box);
                act(box);
                // Raised after act, so the first call sees 0 and a step at Tick == 2 runs on the
                // third call.
                ++box.Tick;
            }
            // Tested for equality, so the quit is posted only once even if the loop ticks on.
            if (ticks_ == kGiveUpAfterTicks) {
                gaveUp_ = true;
                P().PostQuitMessage(0);
            }
        };
        int result = P().ShowMessageBox(app_, text, caption, flags);
        // The handler refers to box and act, which end with this call, while the timer keeps
        // firing in later pumps.
        tickHandler_.OnTimer = nullptr;
        EXPECT_FALSE(gaveUp_) << "the box did not close";
        return result;
    }

    // Gives 0 when there is no such window, which RunBox takes as not open yet and the first test
    // as gone.
    Window FindViewable(const std::string& name) {
        return xclient::FindTitled(probe_, DefaultRootWindow(probe_), name);
    }

    // The position from XGetGeometry is relative to the parent window, so it is dropped; tests
    // that need the place translate it to the root.
    void Measure(BoxWindow& box) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(probe_, box.Xid, &root, &x, &y, &width, &height, &border, &depth);
        box.Width = static_cast<int>(width);
        box.Height = static_cast<int>(height);
    }

    // The symbol is turned into a keycode by the server's keyboard map, and the modifier state
    // stays 0. The flush matters because the event could otherwise wait in the probe's buffer
    // while the box's loop runs.
    void SendKey(Window window, KeySym symbol) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(probe_);
        event.xkey.keycode = XKeysymToKeycode(probe_, symbol);
        event.xkey.same_screen = True;
        XSendEvent(probe_, window, True, KeyPressMask, &event);
        XFlush(probe_);
    }

    // Sends a press and a release at the same point, in the window's own coordinates, each under
    // its matching event mask.
    void SendClick(Window window, int x, int y) {
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(probe_);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.same_screen = True;
            XSendEvent(probe_, window, True,
                       type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XFlush(probe_);
    }

    // Reads the whole box from outside, while its loop runs.
    Snapshot ReadBox(const BoxWindow& box) {
        return Read(static_cast<WindowHandle>(box.Xid), {0, 0, box.Width, box.Height});
    }

    RecordingHandler clockHandler_;
    RecordingHandler tickHandler_;
    WindowHandle app_ = 0;
    WindowHandle clock_ = 0;
    WindowHandle ticker_ = 0;
    int ticks_ = 0;
    // Not reset between boxes, so once one box in a test has given up, later RunBox calls in it
    // report a failure too.
    bool gaveUp_ = false;
};

TEST_F(MessageBoxTest, IsAModalDialogOverTheClockThatKeepsTheClockTicking) {
    std::vector<unsigned long> transientFor, states, types;
    XSizeHints hints{};
    int boxCenterX = 0, boxCenterY = 0, red = 0, paintsDuringBox = 0;
    int ticksWhileOpen = 0;
    int result = RunBox("Error reading Timer1->OnTimer: Not enough timers available.", "Boom",
                        kErrorBox, [&](const BoxWindow& box) {
                            ticksWhileOpen = box.Tick;
                            if (box.Tick == 2) {
                                transientFor = LongProperty(probe_, box.Xid, "WM_TRANSIENT_FOR");
                                states = LongProperty(probe_, box.Xid, "_NET_WM_STATE");
                                types = LongProperty(probe_, box.Xid, "_NET_WM_WINDOW_TYPE");
                                long supplied = 0;
                                XGetWMNormalHints(probe_, box.Xid, &hints, &supplied);
                                int x = 0, y = 0;
                                Window child = 0;
                                XTranslateCoordinates(probe_, box.Xid, DefaultRootWindow(probe_), 0,
                                                      0, &x, &y, &child);
                                boxCenterX = x + box.Width / 2;
                                boxCenterY = y + box.Height / 2;
                                red = RedPixels(ReadBox(box));
                                // Taken before the exposure below is requested, so a higher count
                                // later proves a repaint.
                                paintsDuringBox = clockHandler_.Paints;
                                // The disabled clock must ignore this request; the same request
                                // after the box has closed must get through.
                                SendDeleteWindow(probe_, clock_);
                                // A width and height of 0 mean the whole window, and True asks for
                                // an Expose event.
                                XClearArea(probe_, static_cast<Window>(clock_), 0, 0, 0, 0, True);
                                XFlush(probe_);
                            }
                            // Six ticks after the requests above, about 120 ms, in which the box's
                            // loop can handle them.
                            if (box.Tick == 8) {
                                SendKey(box.Xid, XK_Return);
                            }
                        });
    EXPECT_EQ(result, platform::messagebox::IdOk);
    // RunBox passes app_ as the parent, yet the box must belong to the visible clock.
    EXPECT_EQ(transientFor, std::vector<unsigned long>{clock_});
    EXPECT_TRUE(HasAtom(states, Intern(probe_, "_NET_WM_STATE_MODAL")));
    EXPECT_TRUE(HasAtom(states, Intern(probe_, "_NET_WM_STATE_ABOVE")))
        << "the box must stay above its always-on-top parent";
    EXPECT_EQ(types, std::vector<unsigned long>{Intern(probe_, "_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_TRUE(hints.flags & PMinSize);
    // Equal minimum and maximum sizes tell the window manager that the box cannot be resized.
    EXPECT_EQ(hints.min_width, hints.max_width);
    EXPECT_EQ(hints.min_height, hints.max_height);
    // 300 + 69 = 369; the tolerance of 1 covers the integer halves.
    EXPECT_NEAR(boxCenterX, 300 + 138 / 2.0, 1) << "centred on the clock";
    EXPECT_NEAR(boxCenterY, 200 + 136 / 2.0, 1);
    EXPECT_GT(red, 300) << "no error icon";
    EXPECT_GE(ticksWhileOpen, 8) << "the timers stopped while the box was open";
    EXPECT_EQ(clockHandler_.Closes, 0) << "the clock took input while disabled";
    EXPECT_EQ(FindViewable("Boom"), 0u) << "the box outlived ShowMessageBox";
    Pump(50ms);
    EXPECT_GT(clockHandler_.Paints, paintsDuringBox) << "the clock was not repainted";

    SendDeleteWindow(probe_, clock_);
    EXPECT_TRUE(PumpUntil([&] { return clockHandler_.Closes == 1; })) << "still disabled";
}

enum class Way { Key, ClickOnOk, CloseButton };

struct ClosingCase {
    const char* Name;
    Way How;
    // Read only for Way::Key; the other ways leave it at NoSymbol.
    KeySym Key = NoSymbol;
};

class MessageBoxClosingTest : public MessageBoxTest,
                              public ::testing::WithParamInterface<ClosingCase> {
protected:
    void Close(const BoxWindow& box) {
        switch (GetParam().How) {
        case Way::Key:
            SendKey(box.Xid, GetParam().Key);
            break;
        // 23 / 2 is 11 in integers, so the click lands 22 pixels above the bottom edge: y = 78 in
        // a box 100 high.
        case Way::ClickOnOk:
            // The OK button is centred in the band at the bottom of the box.
            SendClick(box.Xid, box.Width / 2, box.Height - 11 - 23 / 2);
            break;
        case Way::CloseButton:
            SendDeleteWindow(probe_, box.Xid);
            break;
        }
    }
};

TEST_P(MessageBoxClosingTest, Closes) {
    int openTicks = 0;
    int result = RunBox("Something failed.", "Closing", kErrorBox, [&](const BoxWindow& box) {
        openTicks = box.Tick;
        // A click beside the button must leave the box open. If it closed the box, openTicks would
        // stop short of 5 and the last check would fail.
        if (box.Tick == 2) {
            SendClick(box.Xid, 2, 2); // not on the button
        }
        if (box.Tick == 5) {
            Close(box);
        }
    });
    EXPECT_EQ(result, platform::messagebox::IdOk);
    EXPECT_GE(openTicks, 5) << "closed before it was asked to";
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, MessageBoxClosingTest,
                         ::testing::Values(ClosingCase{"Enter", Way::Key, XK_Return},
                                           ClosingCase{"KeypadEnter", Way::Key, XK_KP_Enter},
                                           ClosingCase{"Space", Way::Key, XK_space},
                                           ClosingCase{"Escape", Way::Key, XK_Escape},
                                           ClosingCase{"ClickOnOk", Way::ClickOnOk},
                                           ClosingCase{"CloseButton", Way::CloseButton}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(MessageBoxTest, LongTextWrapsAndShortTextKeepsTheBoxSmall) {
    // Opens and closes one box per call. Escape goes out on each tick until the box ends, and the
    // last size measured is returned.
    auto sizeOf = [&](const std::string& text, unsigned flags) {
        Size size;
        RunBox(text, "Wrap", flags, [&](const BoxWindow& box) {
            size = {box.Width, box.Height};
            SendKey(box.Xid, XK_Escape);
        });
        return size;
    };
    // 80 times 8 characters make 640, with a space after each word where a line can break.
    std::string words;
    for (int i = 0; i < 80; ++i) {
        words += "failure ";
    }
    Size shortBox = sizeOf("Short.", kErrorBox);
    Size wrapped = sizeOf(words, kErrorBox);
    // 400 characters without a space: the width limit below must hold even where there is no word
    // boundary to wrap at.
    Size longWord = sizeOf(std::string(400, 'x'), platform::messagebox::Ok);
    Size empty = sizeOf("", platform::messagebox::Ok);
    EXPECT_LT(shortBox.Width, 300);
    // 612 pixels, a little over half of the 1024 pixel wide screen.
    EXPECT_LT(wrapped.Width, 1024 / 2 + 100);
    EXPECT_GT(wrapped.Height, shortBox.Height + 3 * 13);
    EXPECT_LT(longWord.Width, 1024 / 2 + 100);
    EXPECT_GT(longWord.Height, shortBox.Height);
    EXPECT_GT(empty.Width, 75);
    EXPECT_GT(empty.Height, 23);
}

TEST_F(MessageBoxTest, IconOnlyWithTheErrorFlag) {
    // Starts at -1 so that a box that was never read cannot pass for one without red.
    int red = -1;
    RunBox("Plain.", "Plain", platform::messagebox::Ok, [&](const BoxWindow& box) {
        if (box.Tick == 3) {
            red = RedPixels(ReadBox(box));
            SendKey(box.Xid, XK_Return);
        }
    });
    EXPECT_EQ(red, 0);
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndStaysPosted) {
    int result = RunBox("Quit.", "Quit", kErrorBox, [&](const BoxWindow& box) {
        if (box.Tick == 2) {
            P().PostQuitMessage(7);
        }
    });
    EXPECT_EQ(result, platform::messagebox::IdOk);
    platform::Message message;
    // The box's loop ends on the quit but must leave it for the caller's loop, with its exit code
    // 7 intact.
    ASSERT_TRUE(P().TakeMessage(message));
    EXPECT_EQ(message.Kind, platform::MessageKind::Quit);
    EXPECT_EQ(message.Param, 7);
}

// Where the box opens on a screen of two monitors, the primary on the right
// from x = 400: its frame's corner, in the root's coordinates.
class MessageBoxOnMonitorsTest : public MessageBoxTest {
protected:
    // After a skip monitors_ stays null, which TearDown's reset accepts.
    void SetUp() override {
        MessageBoxTest::SetUp();
        if (!FakeMonitors::Supported(probe_)) {
            GTEST_SKIP() << "the server has no RandR 1.5 monitors";
        }
        // The rectangles give edges, not sizes: the right monitor runs from 400 to 1024 and is 624
        // wide.
        monitors_ = std::make_unique<FakeMonitors>(
            probe_, std::vector<MonitorLayout>{{"left", false, {0, 0, 400, 768}},
                                               {"right", true, {400, 0, 1024, 768}}});
    }
    void TearDown() override {
        // Goes before the base teardown because the monitors were set up through probe_.
        monitors_.reset();
        MessageBoxTest::TearDown();
    }

    // Gives the box's corner in x and y, which keep the caller's values if no box shows. The
    // result is a copy, as RunBox's own BoxWindow ends with the call.
    BoxWindow Open(int& x, int& y) {
        BoxWindow seen;
        RunBox("On which monitor?", "Where", kErrorBox, [&](const BoxWindow& box) {
            Window child = 0;
            XTranslateCoordinates(probe_, box.Xid, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
            seen = box;
            SendKey(box.Xid, XK_Escape);
        });
        return seen;
    }

    std::unique_ptr<FakeMonitors> monitors_;
};

TEST_F(MessageBoxOnMonitorsTest, WithoutAParentTheBoxIsCenteredOnThePrimaryMonitor) {
    // With the clock hidden there is no visible window to centre on, though RunBox still passes
    // app_.
    P().ShowWindow(clock_, platform::ShowCommand::Hide);
    int x = -1, y = -1;
    BoxWindow box = Open(x, y);
    // 400 + 312 = 712 is the middle of the right monitor, not of the whole screen, which would be
    // 512.
    EXPECT_NEAR(x + box.Width / 2.0, 400 + 624 / 2.0, 1);
    EXPECT_NEAR(y + box.Height / 2.0, 768 / 2.0, 1);
}

// The clock at the left edge of the primary monitor: a box centred on it
// would reach into the monitor beside it.
TEST_F(MessageBoxOnMonitorsTest, TheBoxStaysOnTheMonitorOfTheClock) {
    // Positions count from the primary monitor's corner, so this puts the clock at x = 400 on the
    // root.
    P().SetWindowPosition(clock_, {0, 300});
    Pump(20ms);
    int x = -1, y = -1;
    BoxWindow box = Open(x, y);
    // Only a box wider than the clock would cross the edge: one 200 wide, centred, would start at
    // 400 + 69 - 100 = 369. Without this the next check would prove nothing.
    ASSERT_GT(box.Width, 138);
    EXPECT_EQ(x, 400);
    // Only x is shifted; vertically the box stays centred on the clock, so one 100 high opens at
    // 300 + 68 - 50 = 318.
    EXPECT_EQ(y, 300 + 136 / 2 - box.Height / 2);
}

} // namespace
} // namespace x11test
