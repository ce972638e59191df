/*
 * Draws the clock face on a null platform device and checks the recorded drawing calls to the
 * pixel. Tick sets the client size, scripts the time samples and draws once; Hands and Numerals
 * then read end points and text origins back from the LineTo and TextOut calls. A table of times
 * pins the three hands at 138 by 136, and further tests cover wide, small and crossed sizes, the
 * order of device calls and the moment each time sample is read. The fixture lends its canvas one
 * device context for its whole life.
 */
#include <memory>

#include "NullFixture.h"
#include "clock/ClockFace.h"
#include "vcl/Controls.h"

namespace {

using platform::null::DrawCall;

struct HandEnds {
    TFacePoint Hour, Minute, Second;
};

class ClockFaceTest : public NullTest {
public:
    ~ClockFaceTest() override {
        // The handle is read before it is cleared, and the canvas lets go of it before the
        // release: Canvas is destroyed only after this body and would otherwise still hold a
        // released context.
        platform::DeviceContext* dc = Canvas.Handle();
        Canvas.SetHandle(nullptr);
        Null.ReleaseDC(1, dc);
    }

protected:
    ClockFaceTest() : Surface(nullptr) { Canvas.SetHandle(Null.GetDC(1)); }

    // One tick at the client size, all six samples at the given time.
    void Tick(int width, int height, const std::string& time) {
        Surface.Width = width;
        Surface.Height = height;
        // Three samples go to the hour hand, two to the minute hand and one to the second hand.
        Script({time, time, time, time, time, time});
        // Hands expects exactly three LineTo calls, so a test that ticks twice depends on dropping
        // the calls of the earlier tick.
        Null.Calls.clear();
        DrawClockFace(Canvas, Surface, width / 2, height / 2);
    }

    // Relies on the hands being drawn in the order hour, minute, second.
    HandEnds Hands() const {
        const auto lines = CallsNamed("LineTo");
        EXPECT_EQ(lines.size(), 3u);
        const auto at = [&](size_t i) { return TFacePoint{lines[i].Args[0], lines[i].Args[1]}; };
        return {at(0), at(1), at(2)};
    }

    // Index i holds the origin of numeral i + 1, so index 11 is the 12.
    std::vector<TFacePoint> Numerals() const {
        std::vector<TFacePoint> origins;
        for (const auto& call : CallsNamed("TextOut")) {
            origins.push_back({call.Args[0], call.Args[1]});
        }
        return origins;
    }

    TControl Surface;
    TCanvas Canvas;
};

TEST_F(ClockFaceTest, DefaultSizeDialAndNumerals) {
    Tick(138, 136, "00:00:00");
    const auto ellipses = CallsNamed("Ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    // The dial stays 6 pixels inside the client area: 138 - 6 = 132 and 136 - 6 = 130.
    EXPECT_EQ(ellipses[0].Args, (std::vector<int>{6, 6, 132, 130}));

    // The 6 starts at x 65 but the 12 at x 61: a two-digit numeral starts 4 pixels further left.
    const std::vector<TFacePoint> expected{{89, 23},  {107, 40}, {113, 64}, {107, 87},
                                           {89, 105}, {65, 111}, {41, 105}, {23, 88},
                                           {17, 64},  {19, 41},  {37, 23},  {61, 17}};
    EXPECT_EQ(Numerals(), expected);
    const auto texts = CallsNamed("TextOut");
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].Text, std::to_string(i + 1));
    }
}

struct HandRow {
    const char* Time;
    TFacePoint Hour, Minute, Second;
};

// GoogleTest finds this overload through the argument's namespace and reports a row by its time
// instead of its bytes.
void PrintTo(const HandRow& row, std::ostream* os) { *os << row.Time; }

class HandTable : public ClockFaceTest, public ::testing::WithParamInterface<HandRow> {};

TEST_P(HandTable, EndPointsAtDefaultSize) {
    const HandRow& row = GetParam();
    Tick(138, 136, row.Time);
    const HandEnds ends = Hands();
    EXPECT_EQ(ends.Hour, row.Hour) << "hour hand at " << row.Time;
    EXPECT_EQ(ends.Minute, row.Minute) << "minute hand at " << row.Time;
    EXPECT_EQ(ends.Second, row.Second) << "second hand at " << row.Time;
    // The text cursor moves after each numeral; the hands are the last three
    // moves, each from the centre.
    const auto moves = CallsNamed("MoveTo");
    // Fatal, because size() - 3 is unsigned and would wrap round with fewer than three moves.
    ASSERT_GE(moves.size(), 3u);
    for (size_t i = moves.size() - 3; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].Args, (std::vector<int>{69, 68}));
    }
}

// The rows hold exact pixels, so they also pin the rounding. Straight up at 00:00:00 the minute
// hand spans 46 pixels (68 - 22), but pointing right at 00:15:00 it spans 45 (114 - 69). The hour
// hand ends at y 45 at 00:00:00 and at y 46 at 12:00:00, though both point up. The afternoon rows
// 13:00:00 and 15:00:00 repeat the ends of 01:00:00 and 03:00:00.
INSTANTIATE_TEST_SUITE_P(ReferenceTimes, HandTable,
                         ::testing::Values(HandRow{"00:00:00", {69, 45}, {69, 22}, {69, 13}},
                                           HandRow{"00:00:15", {69, 46}, {70, 23}, {123, 68}},
                                           HandRow{"00:00:45", {69, 46}, {72, 23}, {15, 68}},
                                           HandRow{"00:15:00", {72, 46}, {114, 68}, {69, 13}},
                                           HandRow{"00:30:00", {74, 46}, {69, 113}, {69, 13}},
                                           HandRow{"00:45:00", {77, 47}, {24, 68}, {69, 13}},
                                           HandRow{"01:00:00", {80, 49}, {69, 22}, {69, 13}},
                                           HandRow{"03:00:00", {91, 68}, {69, 22}, {69, 13}},
                                           HandRow{"06:00:00", {69, 90}, {69, 22}, {69, 13}},
                                           HandRow{"06:00:11", {69, 90}, {69, 23}, {119, 46}},
                                           HandRow{"09:00:00", {47, 68}, {69, 22}, {69, 13}},
                                           HandRow{"10:10:30", {51, 55}, {109, 48}, {69, 122}},
                                           HandRow{"12:00:00", {69, 46}, {69, 22}, {69, 13}},
                                           HandRow{"13:00:00", {80, 49}, {69, 22}, {69, 13}},
                                           HandRow{"15:00:00", {91, 68}, {69, 22}, {69, 13}},
                                           HandRow{"18:30:45", {64, 90}, {66, 113}, {15, 68}},
                                           HandRow{"23:59:59", {69, 46}, {69, 23}, {64, 14}}),
                         [](const ::testing::TestParamInfo<HandRow>& row) {
                             std::string name = "At" + std::string(row.param.Time);
                             // A GoogleTest name may not contain colons, so 10:10:30 becomes
                             // At101030.
                             std::erase(name, ':');
                             return name;
                         });

TEST_F(ClockFaceTest, WideClientArea) {
    Tick(200, 100, "00:00:00");
    EXPECT_EQ(CallsNamed("Ellipse")[0].Args, (std::vector<int>{6, 6, 194, 94}));
    const auto numerals = Numerals();
    EXPECT_EQ(numerals[2], (TFacePoint{175, 46}));
    EXPECT_EQ(numerals[5], (TFacePoint{96, 75}));
    EXPECT_EQ(numerals[8], (TFacePoint{17, 46}));
    EXPECT_EQ(numerals[11], (TFacePoint{92, 17}));
    // The hands are sized from CenterX alone and reach above the client area.
    EXPECT_EQ(Hands().Minute, (TFacePoint{100, -16}));
    // The centre is at y 50 and the hand is 80 long, so it ends at 50 - 80 = -30.
    EXPECT_EQ(Hands().Second, (TFacePoint{100, -30}));
    // At midnight the hour hand is vertical; at three it shows its sideways reach, 32 pixels from
    // the centre at x 100.
    Tick(200, 100, "03:00:00");
    EXPECT_EQ(Hands().Hour, (TFacePoint{132, 50}));
}

TEST_F(ClockFaceTest, SmallClientAreasMirrorTheNumerals) {
    Tick(30, 30, "00:00:00");
    const auto small = Numerals();
    // The 3 lies left of the 9 (x 7 against 15) and the 12 below the 6 (y 15 against 7), while the
    // hands further down still point up.
    EXPECT_EQ(small[2], (TFacePoint{7, 11}));
    EXPECT_EQ(small[5], (TFacePoint{11, 7}));
    EXPECT_EQ(small[8], (TFacePoint{15, 11}));
    EXPECT_EQ(small[11], (TFacePoint{7, 15}));
    const HandEnds ends = Hands();
    EXPECT_EQ(ends.Hour, (TFacePoint{15, 10}));
    EXPECT_EQ(ends.Minute, (TFacePoint{15, 5}));
    EXPECT_EQ(ends.Second, (TFacePoint{15, 3}));

    Tick(40, 40, "00:00:00");
    const auto zero = Numerals();
    for (int i = 0; i < 12; ++i) {
        // At this size the numerals' circle shrinks to the centre (20, 20). Only the text offset
        // is left: 4 pixels up for all, 4 left for one digit and 8 left for two.
        EXPECT_EQ(zero[static_cast<size_t>(i)], i < 9 ? (TFacePoint{16, 16}) : (TFacePoint{12, 16}))
            << "numeral " << i + 1;
    }
}

TEST_F(ClockFaceTest, CrossedDialRectangleIsPassedAsIs) {
    Tick(10, 8, "00:00:00");
    // The right edge 10 - 6 = 4 and the bottom edge 8 - 6 = 2 fall before the left and top edges
    // at 6, and the call must not swap them.
    EXPECT_EQ(CallsNamed("Ellipse")[0].Args, (std::vector<int>{6, 6, 4, 2}));
}

// The whole tick as the device context sees it: selections happen lazily, so
// twelve pen settings select four pens, and the text cursor follows each
// numeral.
TEST_F(ClockFaceTest, OneTickReadBackWhole) {
    // The numerals' background is expected in this brush colour, and their text in the font's
    // colour.
    Canvas.Brush->Color = clBlack;
    *Canvas.Font = TFont{"MS Sans Serif", -11, fsBold, clSilver, DEFAULT_CHARSET, 96};
    Tick(138, 136, "10:10:30");

    std::vector<std::string> ops;
    for (const DrawCall& call : Null.Calls) {
        ops.push_back(call.Op);
    }
    std::vector<std::string> expected{"SelectPen", "SelectBrush", "SetBkColor",  "SetBkMode",
                                      "Ellipse",   "SelectFont",  "SetTextColor"};
    for (int i = 0; i < 12; ++i) {
        expected.insert(expected.end(), {"TextOut", "MoveTo"});
    }
    // The pen is selected after the move, since only the line needs it. With the dial's pen this
    // makes the four selections.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {"MoveTo", "SelectPen", "LineTo"});
    }
    EXPECT_EQ(ops, expected);

    const DrawCall dial = CallsNamed("Ellipse")[0];
    EXPECT_EQ(dial.Pen, (platform::PenDesc{clGray, 3, platform::PenStyle::Solid}));
    EXPECT_EQ(dial.Brush, (platform::BrushDesc{clBlack, platform::BrushStyle::Solid}));
    for (const DrawCall& text : CallsNamed("TextOut")) {
        EXPECT_EQ(text.TextColor, clSilver);
        EXPECT_EQ(text.BkColor, clBlack);
        EXPECT_EQ(text.BkMode, platform::BackgroundMode::Opaque);
        EXPECT_EQ(text.Font.Height, -11);
        EXPECT_TRUE(text.Font.Bold);
    }
    const auto lines = CallsNamed("LineTo");
    EXPECT_EQ(lines[0].Pen, (platform::PenDesc{clBlue, 3, platform::PenStyle::Solid}));
    EXPECT_EQ(lines[1].Pen, (platform::PenDesc{clRed, 3, platform::PenStyle::Solid}));
    EXPECT_EQ(lines[2].Pen, (platform::PenDesc{clGreen, 1, platform::PenStyle::Solid}));
    EXPECT_EQ(Null.LocalTimeReads, 6);
    // The pen outlasts the tick at the second hand's settings.
    EXPECT_EQ(Canvas.Pen->Color, clGreen);
    EXPECT_EQ(Canvas.Pen->Width, 1);
}

// Each reading is taken just before its hand: a second that turns between
// the minute and the second hand shows only in the second hand.
TEST_F(ClockFaceTest, ReadingsAreTakenHandByHand) {
    Surface.Width = 138;
    Surface.Height = 136;
    // The last sample alone feeds the second hand. Had the minute hand seen 00:00:15 as well, it
    // would end at (70, 23), as in the table above.
    Script({"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:15"});
    DrawClockFace(Canvas, Surface, 69, 68);
    const HandEnds ends = Hands();
    EXPECT_EQ(ends.Minute, (TFacePoint{69, 22}));
    EXPECT_EQ(ends.Second, (TFacePoint{123, 68}));
}

} // namespace
