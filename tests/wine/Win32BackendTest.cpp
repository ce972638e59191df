// The Win32 backend through the platform interface, under Wine in Xvfb: the
// windows, the drawing in pixels, the queue, the timers and the message box.

#include "platform/Backend.h"
#include "platform/win32/win32_platform.h"
#include "tests/lib/ClockStyle.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using platform::ColorRef;
using platform::MessageKind;
using platform::ShowCommand;
using platform::Size;
using platform::WindowHandle;

constexpr ColorRef Black = 0x000000;
constexpr ColorRef White = 0xFFFFFF;
// A ColorRef holds red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue.
constexpr ColorRef Red = 0x0000FF;
constexpr ColorRef Blue = 0xFF0000;
constexpr ColorRef Green = 0x008000;
constexpr ColorRef Silver = 0xC0C0C0;

// Records what the backend reports to a window, for the tests to compare afterwards. Paint draws
// only when PaintColor is set, and then fills far more than the client area, so that the clipping
// alone decides which pixels change. OnTimer runs after the id is stored, so a callback already
// finds its own tick in Timers.
struct RecordingHandler : platform::WindowHandler {
    void Paint(platform::DeviceContext& dc) override {
        ++Paints;
        if (PaintColor) {
            dc.SelectBrush({*PaintColor});
            dc.FillRect({0, 0, 1000, 1000});
        }
    }
    void Resized(Size client) override { Resizes.push_back(client); }
    void CloseRequested() override { ++Closes; }
    void Timer(int id) override {
        Timers.push_back(id);
        if (OnTimer) {
            OnTimer();
        }
    }

    std::optional<ColorRef> PaintColor;
    int Paints = 0;
    std::vector<Size> Resizes;
    int Closes = 0;
    std::vector<int> Timers;
    std::function<void()> OnTimer;
};

// Gives each test a fresh backend with an application window and a form window owned by it, the
// latter not yet shown. Messages move only while a test pumps, sends or opens a box, so a test can
// look at the state before and after delivery. Pixels and window states are read through the
// Windows API itself, not through the backend under test.
class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend_ = platform::OpenBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        platform::Install(backend_.get());
        // The application window comes first, because the form's style names it as the owner.
        app_ = backend_->CreateApplicationWindow("Clock");
        window_ = backend_->CreateFormWindow(ClockStyle(app_), handler_);
        ASSERT_NE(window_, 0u);
        // Takes the messages left from creating the windows and then forgets their size reports,
        // so that Resizes starts empty. kinds_ is not cleared.
        Pump(50);
        handler_.Resizes.clear();
    }

    void TearDown() override {
        backend_.reset();
        platform::Install(nullptr);
    }

    HWND Hwnd() const { return platform::win32::ToHwnd(window_); }
    HWND AppHwnd() const { return platform::win32::ToHwnd(app_); }

    // Dispatches messages until done() holds or the time is up; the kinds
    // of the messages taken are kept in kinds_.
    bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 3000) {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        // The condition is asked before each single message, so the pump stops right after the
        // message that fulfils it and leaves later ones in the queue.
        while (!done()) {
            platform::Message message;
            if (backend_->TakeMessage(message)) {
                kinds_.push_back({message.Kind, message.Window, message.Param});
                backend_->DispatchToHandler(message);
                continue;
            }
            const ULONGLONG now = ::GetTickCount64();
            // The time is looked at only when no message is ready, so waiting messages are still
            // dispatched at the deadline.
            if (now >= deadline) {
                return false;
            }
            // Every 10 ms at least, since the backend posts the ticks of the
            // timers it runs when it is asked for a message.
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                        static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                        QS_ALLINPUT);
        }
        return true;
    }

    void Pump(DWORD milliseconds) {
        // A condition that never holds makes the pump run for the whole time; its false result
        // means nothing here.
        PumpUntil([] { return false; }, milliseconds);
    }

    void ShowAndSettle() {
        backend_->ShowWindow(window_, ShowCommand::Normal);
        // Lets the painting that the show causes finish before a test draws or counts paints.
        Pump(300);
    }

    // A context of the window filled white, to draw on and read back.
    platform::DeviceContext* WhiteCanvas() {
        platform::DeviceContext* dc = backend_->GetDC(window_);
        dc->SelectBrush({White});
        // Covers the whole client area of the form as created. The caller gives the context back
        // through ReleaseDC.
        dc->FillRect({0, 0, 138, 136});
        return dc;
    }

    ColorRef PixelAt(int x, int y) const {
        // Uses a context of its own, so it sees what has reached the window and not what the
        // backend's context believes. Outside the visible area GetPixel returns CLR_INVALID, which
        // equals none of the colours above.
        HDC dc = ::GetDC(Hwnd());
        const COLORREF color = ::GetPixel(dc, x, y);
        ::ReleaseDC(Hwnd(), dc);
        return color;
    }

    // Counts from y0 up to but not including y1.
    int CountInColumn(int x, int y0, int y1, ColorRef color) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            count += PixelAt(x, y) == color ? 1 : 0;
        }
        return count;
    }

    struct Taken {
        MessageKind Kind;
        WindowHandle Window;
        std::intptr_t Param;
    };

    // The handlers stand before backend_ and are therefore destroyed after it, since its windows
    // report to them.
    RecordingHandler handler_;
    RecordingHandler timerHandler_;
    std::vector<Taken> kinds_;
    std::unique_ptr<platform::Platform> backend_;
    WindowHandle app_ = 0;
    WindowHandle window_ = 0;
};

TEST_F(Win32Backend, WindowHasTheStyleAndIsOwnedByTheApplicationWindow) {
    char title[64] = {};
    ::GetWindowTextA(AppHwnd(), title, sizeof(title));
    EXPECT_STREQ(title, "Clock");
    EXPECT_EQ(::GetWindow(Hwnd(), GW_OWNER), AppHwnd());

    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(Hwnd(), GWL_STYLE));
    // Compared with the full mask rather than with zero, because WS_CAPTION is two bits and one of
    // them alone would be a different border.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_NE(::GetWindowLongPtrA(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // The taskbar button is the application window's: it must not be a tool window.
    EXPECT_EQ(::GetWindowLongPtrA(AppHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(::GetWindow(AppHwnd(), GW_OWNER), nullptr);

    EXPECT_EQ(backend_->GetClientSize(window_), (Size{138, 136}));
    // AdjustWindowRectEx grows the client rectangle outwards, so left and top become negative and
    // the outer size is the difference of the edges. FALSE stands for a window without a menu.
    RECT frame{0, 0, 138, 136};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST);
    EXPECT_EQ(backend_->GetWindowSize(window_),
              (Size{frame.right - frame.left, frame.bottom - frame.top}));
}

TEST_F(Win32Backend, WindowsCarryTheIconResource) {
    const auto icon = reinterpret_cast<HICON>(::GetClassLongPtrA(Hwnd(), GCLP_HICON));
    EXPECT_NE(icon, nullptr);
    // A handle alone would not prove much, as the stock application icon is one too; it has to be
    // a different icon.
    EXPECT_NE(icon, ::LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLongPtrA(AppHwnd(), GCLP_HICON)), icon);
}

TEST_F(Win32Backend, FindsTheFormResourceByName) {
    // Opened as binary, or the runtime would translate line ends and the bytes would no longer
    // match the resource.
    std::ifstream file(CLOCK_SOURCE_DIR "/window/Unit1.dfm", std::ios::binary);
    std::stringstream expected;
    expected << file.rdbuf();
    const auto form = backend_->FindResourceBytes("TFORM1");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(std::string(*form), expected.str());
    // The icon is an ICON resource, not RCDATA; the windows load it themselves.
    EXPECT_FALSE(backend_->FindResourceBytes("MAINICON").has_value());
    EXPECT_FALSE(backend_->FindResourceBytes("TFORM2").has_value());
}

TEST_F(Win32Backend, LineLeavesOutItsEndPixel) {
    ShowAndSettle();
    platform::DeviceContext* dc = WhiteCanvas();
    dc->SelectPen({Red, 1});
    dc->MoveTo(10, 10);
    dc->LineTo(30, 10);
    // A pen three pixels wide lies around its line: rows 49 to 51 for y = 50, so row 53 stays
    // white.
    dc->SelectPen({Blue, 3});
    dc->MoveTo(10, 50);
    dc->LineTo(40, 50);
    // Read while the context is still held: drawing takes effect at once.
    EXPECT_EQ(PixelAt(10, 10), Red);
    EXPECT_EQ(PixelAt(29, 10), Red);
    EXPECT_EQ(PixelAt(30, 10), White);
    EXPECT_EQ(PixelAt(25, 49), Blue);
    EXPECT_EQ(PixelAt(25, 51), Blue);
    EXPECT_EQ(PixelAt(25, 53), White);
    backend_->ReleaseDC(window_, dc);
}

TEST_F(Win32Backend, EllipseExcludesRightAndBottomAndFillsWithTheBrush) {
    ShowAndSettle();
    platform::DeviceContext* dc = WhiteCanvas();
    dc->SelectPen({Blue, 1});
    // The clear style must win over the brush's black: the middle of this ellipse stays white.
    dc->SelectBrush({Black, platform::BrushStyle::Clear});
    dc->Ellipse(10, 10, 50, 50);
    // The curve's exact pixels are left open. It is enough that blue touches the first column, 10,
    // and the last one inside, 49, and that column 50 has none.
    EXPECT_GT(CountInColumn(10, 20, 40, Blue), 0);
    EXPECT_GT(CountInColumn(49, 20, 40, Blue), 0);
    EXPECT_EQ(CountInColumn(50, 0, 60, Blue), 0);
    EXPECT_EQ(PixelAt(30, 30), White);

    dc->SelectBrush({Green});
    dc->Ellipse(60, 10, 100, 50);
    EXPECT_EQ(PixelAt(80, 30), Green);
    EXPECT_EQ(CountInColumn(100, 0, 60, Blue), 0);
    backend_->ReleaseDC(window_, dc);
}

// The cell height of the window font decides the window's size: 13 keeps
// the 138 x 136 client area.
TEST_F(Win32Backend, OpaqueTextFillsItsCellInTheBackgroundColour) {
    ShowAndSettle();
    platform::DeviceContext* dc = WhiteCanvas();
    // The bold font of the form's canvas, whose measured height scales the layout.
    dc->SelectFont({"MS Sans Serif", -11, true});
    const Size cell = dc->TextExtent("12");
    EXPECT_EQ(cell.Height, 13);
    EXPECT_GT(cell.Width, 8);

    dc->SetBkMode(platform::BackgroundMode::Opaque);
    dc->SetBkColor(Black);
    dc->SetTextColor(Silver);
    dc->WriteText(20, 20, "12");
    int black = 0;
    int silver = 0;
    for (int y = 20; y < 20 + cell.Height; ++y) {
        for (int x = 20; x < 20 + cell.Width; ++x) {
            black += PixelAt(x, y) == Black ? 1 : 0;
            silver += PixelAt(x, y) == Silver ? 1 : 0;
        }
    }
    EXPECT_GT(silver, 10);
    // Every pixel of the cell is either text or background. A white pixel left over or a smoothed
    // edge in a mixed colour would make the sum too small.
    EXPECT_EQ(black + silver, cell.Width * cell.Height);
    EXPECT_EQ(PixelAt(20 + cell.Width, 20), White);

    dc->SetBkMode(platform::BackgroundMode::Transparent);
    // The background colour is still black, so any black pixel here would come from a mode that
    // did not change.
    dc->WriteText(60, 20, "12");
    EXPECT_EQ(CountInColumn(60, 20, 20 + cell.Height, Black), 0);
    backend_->ReleaseDC(window_, dc);
}

TEST_F(Win32Backend, PaintDrawsOnlyTheInvalidArea) {
    // Set before the first show, so that the window can paint itself red; the white canvas then
    // covers that, and red seen later is new.
    handler_.PaintColor = Red;
    ShowAndSettle();
    platform::DeviceContext* dc = WhiteCanvas();
    backend_->ReleaseDC(window_, dc);
    // Counted after settling, so that the wait below ends with a new paint and not with one from
    // the show.
    const int paints = handler_.Paints;
    const RECT invalid{10, 10, 20, 20};
    ::InvalidateRect(Hwnd(), &invalid, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return handler_.Paints > paints; }));
    EXPECT_EQ(PixelAt(15, 15), Red);
    // The handler filled 1000 x 1000 pixels, yet this point outside the invalid square keeps its
    // white.
    EXPECT_EQ(PixelAt(25, 25), White);
}

TEST_F(Win32Backend, SizeChangesAreQueuedAsOneResize) {
    backend_->SetClientSize(window_, {150, 140});
    backend_->SetClientSize(window_, {160, 150});
    // The window has its new size at once; only the report to the handler waits for the queue.
    EXPECT_EQ(backend_->GetClientSize(window_), (Size{160, 150}));
    EXPECT_TRUE(handler_.Resizes.empty());
    Pump(100);
    ASSERT_EQ(handler_.Resizes.size(), 1u);
    EXPECT_EQ(handler_.Resizes[0], (Size{160, 150}));
    int resizes = 0;
    // kinds_ still holds what SetUp pumped, so the count of one also says that creating the window
    // queued no resize for it.
    for (const Taken& taken : kinds_) {
        resizes += taken.Kind == MessageKind::Resize && taken.Window == window_ ? 1 : 0;
    }
    EXPECT_EQ(resizes, 1);
}

TEST_F(Win32Backend, MinimisingTheWindowMinimisesTheApplication) {
    ShowAndSettle();
    ::SendMessageA(Hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(::IsIconic(AppHwnd()));
    // The form itself is hidden, not turned into an icon; the application window is the one that
    // becomes iconic. The form's client size must still read as the restored one.
    EXPECT_FALSE(::IsWindowVisible(Hwnd()));
    EXPECT_EQ(backend_->GetClientSize(window_), (Size{138, 136}));
    // Whatever size reports arrive meanwhile carry the restored size.
    Pump(100);
    for (const Size& reported : handler_.Resizes) {
        EXPECT_EQ(reported, (Size{138, 136}));
    }

    // Showing the form again must also bring the application window back from its icon.
    backend_->ShowWindow(window_, ShowCommand::Normal);
    EXPECT_FALSE(::IsIconic(AppHwnd()));
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
}

TEST_F(Win32Backend, StartedMinimisedTheWindowFollowsTheRestoredApplication) {
    // The form has not been shown before this. The application window appears as an icon in its
    // place, and restoring that window has to show the form for the first time.
    backend_->ShowWindow(window_, ShowCommand::Minimized);
    EXPECT_TRUE(::IsWindowVisible(AppHwnd()));
    EXPECT_TRUE(::IsIconic(AppHwnd()));
    EXPECT_FALSE(::IsWindowVisible(Hwnd()));

    // As the taskbar button does.
    ::SendMessageA(AppHwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(::IsIconic(AppHwnd()));
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
}

TEST_F(Win32Backend, MaximisedShowEnlargesAWindowWithoutMaximiseBox) {
    backend_->ShowWindow(window_, ShowCommand::Maximized);
    EXPECT_TRUE(::IsZoomed(Hwnd()));
    const Size screen = backend_->GetScreenSize();
    const Size client = backend_->GetClientSize(window_);
    // The bounds are loose, since the exact size depends on the screen and on the window manager.
    EXPECT_GT(client.Width, 138);
    EXPECT_LE(client.Width, screen.Width);
}

TEST_F(Win32Backend, CloseRequestsReachTheHandlerAndLeaveTheWindow) {
    ShowAndSettle();
    ::SendMessageA(Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // The backend only passes the request on; whether the window goes is left to the handler, so
    // it must still exist afterwards.
    EXPECT_EQ(handler_.Closes, 1);
    EXPECT_TRUE(::IsWindow(Hwnd()));

    // The Close command of the taskbar button.
    ::SendMessageA(AppHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(handler_.Closes, 2);

    ::EnableWindow(Hwnd(), FALSE);
    ::SendMessageA(Hwnd(), WM_CLOSE, 0, 0);
    ::SendMessageA(AppHwnd(), WM_CLOSE, 0, 0);
    // While the form is disabled, as it is under a message box, a close request to either window
    // is dropped and the count stays at two.
    EXPECT_EQ(handler_.Closes, 2);
}

TEST_F(Win32Backend, TimersArriveAsMessagesOfTheirWindowUntilKilled) {
    const WindowHandle timer = backend_->CreateMessageWindow(timerHandler_);
    ASSERT_TRUE(backend_->SetTimer(timer, 1, 20));
    ASSERT_TRUE(PumpUntil([&] { return timerHandler_.Timers.size() >= 3; }));
    // Exactly three, because the pump stops at the message that brings the third tick.
    EXPECT_EQ(timerHandler_.Timers, (std::vector<int>{1, 1, 1}));
    bool taken = false;
    for (const Taken& message : kinds_) {
        taken = taken || (message.Kind == MessageKind::Timer && message.Window == timer &&
                          message.Param == 1);
    }
    EXPECT_TRUE(taken);
    EXPECT_FALSE(::IsWindowVisible(platform::win32::ToHwnd(timer)));

    backend_->KillTimer(timer, 1);
    const std::size_t ticks = timerHandler_.Timers.size();
    // Time for seven more ticks of 20 ms, had the timer gone on.
    Pump(150);
    EXPECT_EQ(timerHandler_.Timers.size(), ticks);
}

// A timer of whole seconds: after its first tick each comes just after a
// second of GetLocalTime begins; while the application is minimised the
// loop sleeps through its deadlines, and restored, the next tick comes at
// the next second.
TEST_F(Win32Backend, SecondTimersTickOnTheSecondAndSleepWhileMinimised) {
    ShowAndSettle();
    const WindowHandle timer = backend_->CreateMessageWindow(timerHandler_);
    std::vector<platform::LocalTime> readings;
    // Notes the local time at every tick, so that the spacing and the distance from the full
    // second can be checked afterwards.
    timerHandler_.OnTimer = [&] { readings.push_back(backend_->GetLocalTime()); };
    ASSERT_TRUE(backend_->SetTimer(timer, 1, 1000));
    ASSERT_TRUE(PumpUntil([&] { return readings.size() >= 3; }, 5000));
    for (std::size_t i = 1; i < readings.size(); ++i) {
        // Adding 60 before the remainder keeps the difference right over a minute's end: from 59
        // to 0 it is (0 + 60 - 59) % 60 = 1.
        EXPECT_EQ((readings[i].Second + 60 - readings[i - 1].Second) % 60, 1);
        EXPECT_LT(readings[i].Milliseconds, 100) << "tick " << i;
    }

    ::SendMessageA(Hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(::IsIconic(AppHwnd()));
    // What the window manager and Wine exchange about the minimising wakes
    // the loop for a while; then a thread timer of the system's ends the
    // wait, and until it does the backend must not wake, though its timer
    // was due twice meanwhile.
    Pump(600);
    const std::size_t before = readings.size();
    // A timer without a window: its message carries no window handle, which is how the loop below
    // tells it from the backend's own ticks.
    const UINT_PTR wake = ::SetTimer(nullptr, 0, 2500, nullptr);
    const ULONGLONG start = ::GetTickCount64();
    int idleWakes = 0;
    bool woken = false;
    // The limit of 5000 ms is checked between waits and lies well past the 2500 ms of the wake-up
    // timer.
    while (!woken && ::GetTickCount64() - start < 5000) {
        platform::Message message;
        if (!backend_->TakeMessage(message)) {
            backend_->WaitMessage();
            // A wait that ends with nothing to take is an idle wake. A backend that still woke for
            // its hidden timer would be counted here.
            if (!backend_->TakeMessage(message)) {
                ++idleWakes;
                continue;
            }
        }
        woken = message.Kind == MessageKind::Timer && message.Window == 0;
        backend_->DispatchToHandler(message);
    }
    ::KillTimer(nullptr, wake);
    EXPECT_TRUE(woken);
    EXPECT_EQ(idleWakes, 0);
    EXPECT_EQ(readings.size(), before);

    ::SendMessageA(AppHwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // The next full second is at most 1000 ms away; the rest is slack.
    ASSERT_TRUE(PumpUntil([&] { return readings.size() > before; }, 1500));
    EXPECT_LT(readings.back().Milliseconds, 100);
    backend_->KillTimer(timer, 1);
}

TEST_F(Win32Backend, SetTimerFailsForAWindowThatIsGone) {
    const WindowHandle timer = backend_->CreateMessageWindow(timerHandler_);
    backend_->DestroyWindow(timer);
    // The handle is stale by now, and the failure must come back as false so that the caller can
    // report it.
    EXPECT_FALSE(backend_->SetTimer(timer, 1, 1000));
}

TEST_F(Win32Backend, QuitMessageCarriesTheExitCode) {
    backend_->PostQuitMessage(3);
    platform::Message message;
    ASSERT_TRUE(PumpUntil(
        [&] { return backend_->TakeMessage(message) && message.Kind == MessageKind::Quit; }));
    EXPECT_EQ(message.Param, 3);
}

// The box's own loop goes on dispatching the timer, whose handler looks at
// the windows and presses OK.
TEST_F(Win32Backend, MessageBoxDisablesTheOtherWindowsWhileItIsOpen) {
    ShowAndSettle();
    // Makes sure that the form is active beforehand, or the last check could not show that closing
    // the box gives the activation back.
    ASSERT_EQ(::GetActiveWindow(), Hwnd());
    const WindowHandle timer = backend_->CreateMessageWindow(timerHandler_);
    ASSERT_TRUE(backend_->SetTimer(timer, 1, 100));
    std::optional<bool> enabledMeanwhile;
    timerHandler_.OnTimer = [&] {
        // #32770 is the system's window class for dialogs, message boxes included. Ticks that come
        // before the box is up find nothing and leave the work to a later one.
        HWND box = ::FindWindowA("#32770", "Clock");
        if (box != nullptr && !enabledMeanwhile) {
            // Read before OK is posted, because closing the box enables the window again.
            enabledMeanwhile = ::IsWindowEnabled(Hwnd()) != FALSE;
            ::PostMessageA(box, WM_COMMAND, platform::messagebox::IdOk, 0);
        }
    };
    // Blocks until the timer's handler has pressed OK.
    const int result =
        backend_->ShowMessageBox(app_, "Not enough timers available.", "Clock",
                                 platform::messagebox::Ok | platform::messagebox::IconError);
    // Stopped before the test ends, since the handler refers to a local variable.
    backend_->KillTimer(timer, 1);
    EXPECT_EQ(result, platform::messagebox::IdOk);
    // Without a value the handler never found the box, and the next line would have nothing to
    // read.
    ASSERT_TRUE(enabledMeanwhile.has_value());
    EXPECT_FALSE(*enabledMeanwhile);
    EXPECT_TRUE(::IsWindowEnabled(Hwnd()));
    EXPECT_EQ(::GetActiveWindow(), Hwnd());
}

// The application manifest of the program's resources (Clock.rc), which
// this executable embeds as Clock.exe does: how the process runs under it,
// and what the system reads from it.
class Win32Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        char path[MAX_PATH] = "";
        ASSERT_GT(::GetModuleFileNameA(nullptr, path, sizeof(path)), 0u);
        ACTCTXA context{};
        context.cbSize = sizeof(context);
        // Says that lpResourceName is filled in, so the manifest is taken from that resource of
        // the executable named in lpSource.
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = path;
        context.lpResourceName = MAKEINTRESOURCEA(1); // CREATEPROCESS_MANIFEST_RESOURCE_ID
        context_ = ::CreateActCtxA(&context);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE)
            << "no manifest resource 1, error " << ::GetLastError();
    }
    void TearDown() override {
        // CreateActCtx reports failure with INVALID_HANDLE_VALUE, not with null, and TearDown also
        // runs after a failed SetUp.
        if (context_ != INVALID_HANDLE_VALUE) {
            ::ReleaseActCtx(context_);
        }
    }

    // Returns the requested information cut to the bytes written, or nothing when the query fails,
    // for example because 4096 bytes are too few. Callers check the size before they read.
    std::vector<char> Query(ULONG what) const {
        std::vector<char> buffer(4096);
        SIZE_T written = 0;
        if (!::QueryActCtxW(0, context_, nullptr, what, buffer.data(), buffer.size(), &written)) {
            written = 0;
        }
        buffer.resize(written);
        return buffer;
    }

    HANDLE context_ = INVALID_HANDLE_VALUE;
};

// System DPI awareness: Windows reports the real pixels per inch and does
// not stretch the window.
TEST_F(Win32Manifest, TheProcessIsDpiAware) { EXPECT_TRUE(::IsProcessDPIAware()); }

TEST_F(Win32Manifest, CommonControls6ServeTheProcess) {
    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof(data);
    // Searches the context the process runs under, not context_. The entry is found only if
    // comctl32.dll is redirected to a side-by-side assembly.
    EXPECT_TRUE(::FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                           "comctl32.dll", &data));
}

TEST_F(Win32Manifest, RunsAsInvoker) {
    const std::vector<char> buffer = Query(RunlevelInformationInActivationContext);
    // Fatal, since the cast below would otherwise read past an empty or short buffer.
    ASSERT_GE(buffer.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    const auto* level =
        reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(buffer.data());
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level->UiAccess, 0u);
}

TEST_F(Win32Manifest, SupportsWindowsVistaThroughWindows10And11) {
    // Vista, 7, 8, 8.1, and 10 and 11, which share one identifier.
    const GUID expected[] = {
        {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}},
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},
    };
    // The layout of Windows 10 and of Wine, newer than mingw-w64's: each
    // element carries a MaxVersionTested, and the elements are 8-aligned.
    struct Element {
        GUID Id;
        DWORD Type;
        ULONGLONG MaxVersionTested;
    };
    const std::vector<char> buffer = Query(CompatibilityInformationInActivationContext);
    ASSERT_GE(buffer.size(), sizeof(ULONGLONG));
    DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof(count));
    // The count is padded to 8 bytes before the elements, so five of them make 8 + 5 * 32 = 168
    // bytes. A system with another element size fails here instead of being misread.
    ASSERT_EQ(buffer.size(), sizeof(ULONGLONG) + count * sizeof(Element));
    std::vector<GUID> found;
    for (DWORD i = 0; i < count; ++i) {
        Element element{};
        // Copied out rather than cast, as the buffer is plain bytes and not an array of Element.
        std::memcpy(&element, buffer.data() + sizeof(ULONGLONG) + i * sizeof(element),
                    sizeof(element));
        // Elements of other types may stand in the same list and are passed over.
        if (element.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
            found.push_back(element.Id);
        }
    }
    // Compares the order as well, so the table above has to follow the order in which the system
    // lists the manifest's entries.
    EXPECT_EQ(found, std::vector<GUID>(std::begin(expected), std::end(expected)));
}

} // namespace
