/*
 * Drives the clock's form through its life, from construction to the end of the application, on a
 * null backend that records windows, timers, drawing calls and message boxes in Null. SetUp starts
 * the runtime. A test then makes the form through Create and moves it along by posting messages,
 * elapsing timers or running the application's loop. Settings in Null that shape the layout or the
 * first show, such as the text measure, the screen size and the start-up command, are made before
 * the step that depends on them. Expectations read either the form's own fields or what the
 * backend recorded for its window.
 */
#include "NullFixture.h"
#include "window/Unit1.h"

namespace {

using platform::MessageKind;
using platform::ShowCommand;

class WindowTest : public NullTest {
protected:
    void SetUp() override { StartRuntime(); }
    // Form1 is not part of the runtime object, so it is cleared by hand; otherwise it would still
    // hold this test's form when the next test starts.
    void TearDown() override {
        Runtime.reset();
        Form1 = nullptr;
    }

    // CreateForm fills in Form1 itself, so ClockWindow, which goes through Form1, works only after
    // this call.
    TForm1& Create() {
        Application->CreateForm(Form1);
        return *Form1;
    }

    const platform::null::WindowState& ClockWindow() { return Null.Window(Form1->Handle()); }
    // Timers is keyed by window and timer id, and this takes the window of the first key. At least
    // one timer must be running, since the first entry is read without a check.
    platform::WindowHandle TimerWindow() const { return Null.Timers.begin()->first.first; }
};

TEST_F(WindowTest, StandardConstruction) {
    TForm1& form = Create();
    EXPECT_EQ(&form, Form1);
    EXPECT_EQ(form.ClientWidth(), 138);
    EXPECT_EQ(form.ClientHeight(), 136);
    // Half the client area: 138 / 2 = 69 and 136 / 2 = 68.
    EXPECT_EQ(form.CenterX, 69);
    EXPECT_EQ(form.CenterY, 68);
    EXPECT_EQ(Application->MainForm(), &form);

    const platform::WindowStyle& style = ClockWindow().Style;
    EXPECT_EQ(style.Caption, "Clock");
    EXPECT_EQ(style.Position, (platform::Point{350, 158}));
    EXPECT_EQ(style.Owner, Application->Handle());
    EXPECT_TRUE(style.TopMost);
    EXPECT_TRUE(style.SystemMenu);
    EXPECT_TRUE(style.MinimizeBox);
    EXPECT_FALSE(style.MaximizeBox);
    EXPECT_FALSE(style.Sizeable);
    EXPECT_FALSE(ClockWindow().Visible);

    ASSERT_NE(form.Label1, nullptr);
    EXPECT_EQ(form.Label1->Owner(), &form);
    EXPECT_EQ(form.Label1->Parent(), &form);
    EXPECT_EQ(form.Label1->Caption, "Q.Zel");
    // The far edges are the label's corner plus the size of its text: five characters in 35
    // pixels, 15 high with the font of -13.
    EXPECT_EQ(form.Label1->BoundsRect(), (TRect{96, 120, 96 + 35, 120 + 15}))
        << "sized to its caption";
    EXPECT_EQ(form.Label1->Color, clBlack);
    EXPECT_EQ(form.Label1->Font.Color, clAqua);
    EXPECT_EQ(form.Label1->Font.Height, -13);
    EXPECT_EQ(form.Label1->Font.Style, fsItalic);

    ASSERT_NE(form.Timer1, nullptr);
    EXPECT_EQ(form.Timer1->Interval(), 1000u);
    // Fatal, because the lines below and TimerWindow read the first entry of the map.
    ASSERT_EQ(Null.Timers.size(), 1u);
    EXPECT_EQ(Null.Timers.begin()->second, 1000u);
    EXPECT_EQ(Null.Timers.begin()->first.second, 1);
    EXPECT_TRUE(Null.Window(TimerWindow()).IsMessageWindow);

    EXPECT_EQ(form.Canvas()->Brush->Color, clBlack);
    EXPECT_EQ(form.Canvas()->Font->Color, clSilver);
    EXPECT_EQ(form.Canvas()->Font->Height, -11);
    EXPECT_EQ(form.Canvas()->Font->Style, fsBold);
    // Touching the canvas above must not leave a device context open.
    EXPECT_EQ(Null.OpenDeviceContexts(), 0);
}

TEST_F(WindowTest, ResizeRecomputesTheCenter) {
    TForm1& form = Create();
    // Odd sizes show that the halves are cut off: 139 / 2 gives 69 and 101 / 2 gives 50.
    Null.SetClientSize(form.Handle(), {139, 101});
    EXPECT_EQ(form.CenterX, 69);
    EXPECT_EQ(form.CenterY, 50);
}

// The client area, the dial's centre and the label's corner.
struct Layout {
    int ClientWidth, ClientHeight, CenterX, CenterY, LabelLeft, LabelTop;
    bool operator==(const Layout&) const = default;
};
// Google Test finds this by the argument's type and prints it when a comparison fails, instead of
// the raw bytes.
void PrintTo(const Layout& l, std::ostream* out) {
    *out << l.ClientWidth << "x" << l.ClientHeight << ", centre " << l.CenterX << "," << l.CenterY
         << ", label at " << l.LabelLeft << "," << l.LabelTop;
}
Layout LayoutOf(const TForm1& form) {
    return {form.ClientWidth(), form.ClientHeight(), form.CenterX,
            form.CenterY,       form.Label1->Left,   form.Label1->Top};
}

TEST_F(WindowTest, TallerTextScalesTheWindow) {
    // Set before Create, since the layout is scaled while the form is made. Text in the font of
    // -11 now measures 16 instead of 13; other fonts keep their height plus 2.
    Null.Measure = [](const platform::FontDesc& font, std::string_view text) {
        const int height = font.Height == -11 ? 16 : -font.Height + 2;
        return platform::Size{static_cast<int>(text.size()) * 7, height};
    };
    TForm1& form = Create();
    // Each length is multiplied by 16 / 13 and rounded to the nearest: 138 becomes 169.8 and so
    // 170, 136 becomes 167, 96 becomes 118 and 120 becomes 148. The centre is then halved from the
    // scaled size, 167 / 2 = 83.
    EXPECT_EQ(LayoutOf(form), (Layout{170, 167, 85, 83, 118, 148}));
    // 10 points scaled by 16 / 13 is 12 points: 16 pixels at 96 per inch.
    EXPECT_EQ(form.Label1->Font.Height, -16);
}

TEST_F(WindowTest, HigherResolutionScalesTheFont) {
    // SetUp has already started a runtime at the default resolution, so it is ended and a new one
    // started at 120.
    Runtime.reset();
    Null.PixelsPerInch = 120;
    StartRuntime();
    TForm1& form = Create();
    // The font of -11 at 96 pixels per inch is 11 * 120 / 96 = 13.75 at 120, rounded to 14.
    EXPECT_EQ(form.Font.Height, -14);
    EXPECT_EQ(form.Canvas()->Font->Height, -14);
    EXPECT_EQ(form.PixelsPerInch, 120);
    // The null fonts measure 16 at -14: the layout grows by 16 / 13.
    EXPECT_EQ(form.ClientWidth(), 170);
    EXPECT_EQ(form.ClientHeight(), 167);
}

// A backend without any font measures every text as nothing: the layout
// stays as it was made, the label where the form puts it.
TEST_F(WindowTest, TextThatMeasuresNothingKeepsTheLayout) {
    Null.Measure = [](const platform::FontDesc&, std::string_view) { return platform::Size{}; };
    EXPECT_EQ(LayoutOf(Create()), (Layout{138, 136, 69, 68, 96, 120}));
}

TEST_F(WindowTest, FirstShowCentersTheFrameOnTheScreen) {
    Create();
    // The form is first shown inside Run; until then its window is hidden at 350, 158. The centred
    // corner is 878 / 2 = 439 and 605 / 2 = 302, the half pixel dropped.
    Application->Run();
    // The null frame adds 8 x 27 pixels: 146 x 163 outside.
    EXPECT_EQ(ClockWindow().Position, (platform::Point{(1024 - 146) / 2, (768 - 163) / 2}));
    EXPECT_EQ(ClockWindow().Shows, (std::vector<ShowCommand>{ShowCommand::Normal}));
}

TEST_F(WindowTest, WindowLargerThanTheScreenStaysOnIt) {
    Null.ScreenSize = {100, 100};
    Create();
    Application->Run();
    // Plain centring would give (100 - 146) / 2 = -23 and (100 - 163) / 2 = -31, so both
    // coordinates are held at zero.
    EXPECT_EQ(ClockWindow().Position, (platform::Point{0, 0}));
}

TEST_F(WindowTest, RepaintShowsBackgroundAndLabelOnly) {
    TForm1& form = Create();
    // Drops the calls made while the form was constructed, so that the list holds the repaint
    // alone.
    Null.Calls.clear();
    Null.Post(MessageKind::Paint, form.Handle());
    Null.DispatchAll();
    std::vector<std::string> drawn;
    for (const auto& call : Null.Calls) {
        // Keeps just the calls that put pixels on the window. Ellipse and LineTo are listed so
        // that a dial drawn during a repaint would make the test fail.
        if (call.Op == "FillRect" || call.Op == "TextOut" || call.Op == "Ellipse" ||
            call.Op == "LineTo") {
            drawn.push_back(call.Op);
        }
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"FillRect", "FillRect", "TextOut"}));
    const auto fills = CallsNamed("FillRect");
    EXPECT_EQ(fills[0].Args, (std::vector<int>{0, 0, 138, 136}));
    EXPECT_EQ(fills[0].Brush.Color, clBlack);
    // The label's own background: 96 + 35 = 131 and 120 + 15 = 135.
    EXPECT_EQ(fills[1].Args, (std::vector<int>{96, 120, 131, 135}));
    const auto text = CallsNamed("TextOut")[0];
    EXPECT_EQ(text.Text, "Q.Zel");
    EXPECT_EQ(text.TextColor, clAqua);
    EXPECT_TRUE(text.Font.Italic);
    EXPECT_TRUE(text.InPaint);
}

TEST_F(WindowTest, TickDrawsTheFaceOnTheWindowCanvas) {
    TForm1& form = Create();
    // The reading the tick will get. At 30 seconds the second hand points straight down, which
    // makes its end easy to check.
    Script({"10:10:30"});
    Null.Calls.clear();
    Null.ElapseTimers();
    Null.DispatchAll();
    const auto lines = CallsNamed("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    // The last hand drawn is the second hand: same x as the centre, and 54 pixels below it, 68 +
    // 54 = 122.
    EXPECT_EQ(lines[2].Args, (std::vector<int>{69, 122}));
    EXPECT_EQ(lines[2].Window, form.Handle());
    // A tick draws straight on the window, outside any paint message, unlike the repaint test
    // above.
    EXPECT_FALSE(lines[2].InPaint);
    const auto texts = CallsNamed("TextOut");
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0].TextColor, clSilver);
    EXPECT_EQ(texts[0].BkColor, clBlack);
    EXPECT_EQ(texts[0].Font.Name, "MS Sans Serif");
}

TEST_F(WindowTest, FailingTickShowsOneBoxAndTheTimerGoesOn) {
    Create();
    // Makes the drawing of the next tick fail; the error must end in a message box and not leave
    // the dispatch loop.
    Null.RefuseDeviceContexts = true;
    Null.ElapseTimers();
    Null.DispatchAll();
    ASSERT_EQ(Null.MessageBoxes.size(), 1u);
    EXPECT_EQ(Null.MessageBoxes[0].Text, "Error creating window device context.");
    EXPECT_EQ(Null.MessageBoxes[0].Caption, "clock");
    EXPECT_EQ(Null.MessageBoxes[0].Flags,
              platform::messagebox::Ok | platform::messagebox::IconError);
    EXPECT_EQ(Null.Timers.size(), 1u);

    Null.RefuseDeviceContexts = false;
    Null.Calls.clear();
    Null.ElapseTimers();
    Null.DispatchAll();
    // The next tick draws its dial again, and the count of boxes stays at the one from before.
    EXPECT_EQ(CallsNamed("Ellipse").size(), 1u);
    EXPECT_EQ(Null.MessageBoxes.size(), 1u);
}

TEST_F(WindowTest, TicksGoOnWhileABoxIsOpenAndTheWindowTakesNoInput) {
    TForm1& form = Create();
    int ticksInBox = 0;
    // Runs while the box is open. It queues a close request and a tick, then dispatches both; a
    // tick that draws adds to Calls, which is how it is counted.
    Null.WhileMessageBox = [&] {
        Null.Post(MessageKind::Close, form.Handle());
        Null.ElapseTimers();
        const size_t before = Null.Calls.size();
        Null.DispatchAll();
        ticksInBox += Null.Calls.size() > before ? 1 : 0;
    };
    Application->ShowException(Exception("Something failed"));
    EXPECT_EQ(ticksInBox, 1);
    // False means that nothing is left in the queue, so the close request was not kept for after
    // the box.
    EXPECT_FALSE(Application->ProcessMessage()) << "the close request was dropped";
    EXPECT_TRUE(ClockWindow().Enabled);
}

struct StartRow {
    int Command;
    std::vector<ShowCommand> Shows;
};

void PrintTo(const StartRow& row, std::ostream* os) { *os << "show command " << row.Command; }

class ShowCommandTest : public WindowTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(ShowCommandTest, StartupShowCommandDecidesTheFirstState) {
    // Set before the form is made and shown, as a program's start-up information would be.
    Null.StartupShowCommand = GetParam().Command;
    Create();
    Application->Run();
    EXPECT_EQ(ClockWindow().Shows, GetParam().Shows);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShowCommandTest,
    ::testing::Values(StartRow{platform::startup::ShowDefault, {ShowCommand::Normal}},
                      StartRow{1, {ShowCommand::Normal}},
                      StartRow{platform::startup::ShowMaximized, {ShowCommand::Maximized}},
                      StartRow{platform::startup::ShowMinNoActive, {ShowCommand::Minimized}}),
    [](const ::testing::TestParamInfo<StartRow>& row) {
        // Names the case by its number, since Google Test wants parameter names that are unique
        // and made of letters, digits and underscores.
        return "Command" + std::to_string(row.param.Command);
    });

TEST_F(WindowTest, MaximisedWindowCentersOnTheLargerClientArea) {
    Null.StartupShowCommand = platform::startup::ShowMaximized;
    TForm1& form = Create();
    Application->Run();
    // Maximised, the window fills the 1024 x 768 screen and its frame takes 8 x 27 of that. The
    // client area is 1016 x 741 and its centre 508, 370. The label does not move.
    EXPECT_EQ(form.CenterX, (1024 - 8) / 2);
    EXPECT_EQ(form.CenterY, (768 - 27) / 2);
    EXPECT_EQ(form.Label1->Left, 96);
    EXPECT_EQ(form.Label1->Top, 120);
}

TEST_F(WindowTest, ClosingTheMainFormEndsTheLoop) {
    TForm1& form = Create();
    // Posts the close request when the loop has run out of messages and waits, so the form is
    // already shown by then.
    Null.OnWait = [&] { Null.Post(MessageKind::Close, form.Handle()); };
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(ClockWindow().Visible) << "the window stays until the application ends";
}

TEST_F(WindowTest, ApplicationEndDestroysWindowTimerAndLabel) {
    Create();
    // Both handles are taken first: after the reset neither Form1 nor the timer's entry can be
    // used to find them.
    const platform::WindowHandle window = Form1->Handle();
    const platform::WindowHandle timer = TimerWindow();
    Runtime.reset();
    EXPECT_TRUE(Null.Window(window).Destroyed);
    EXPECT_TRUE(Null.Window(timer).Destroyed);
    EXPECT_TRUE(Null.Timers.empty());
    EXPECT_EQ(Null.OpenDeviceContexts(), 0);
}

} // namespace
