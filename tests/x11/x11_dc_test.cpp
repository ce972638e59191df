// GDI's drawing semantics, checked in the pixels that reach the window.
#include "X11TestSupport.h"
#include "platform/x11/x11_dc.h"

#include <algorithm>
#include <string>

namespace x11test {
namespace {

using platform::BackgroundMode;
using platform::BrushDesc;
using platform::BrushStyle;
using platform::PenStyle;
using platform::Rect;

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kMarker = 0x00FFFF;
constexpr Rect kArea{0, 0, 120, 100};

// The smallest rectangle, right and bottom exclusive, around the pixels
// that are not the background; all zero when there are none.
Rect InkBounds(const Snapshot& snapshot, ColorRef background) {
    const int right = snapshot.Left + snapshot.Image.Width;
    const int bottom = snapshot.Top + snapshot.Image.Height;
    Rect bounds{right, bottom, 0, 0};
    bool any = false;
    for (int y = snapshot.Top; y < bottom; ++y) {
        for (int x = snapshot.Left; x < right; ++x) {
            if (snapshot.At(x, y) != background) {
                any = true;
                bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y),
                          std::max(bounds.Right, x + 1), std::max(bounds.Bottom, y + 1)};
            }
        }
    }
    return any ? bounds : Rect{};
}

int Differing(const Snapshot& a, const Snapshot& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.Image.Pixels.size(); ++i) {
        count += a.Image.Pixels[i] == b.Image.Pixels[i] ? 0 : 1;
    }
    return count;
}

class DrawingTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        window_ = ShowWindow(handler_, {kArea.Right, kArea.Bottom});
        dc_ = P().GetDC(window_);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use dc_ unchecked.
        ASSERT_NE(dc_, nullptr);
        Fill(kBlack);
    }

    // Leaves its own brush selected: a test that fills again must select its brush anew before it
    // draws.
    void Fill(ColorRef color) {
        dc_->SelectBrush({color});
        dc_->FillRect(kArea);
    }

    Snapshot Drawn() {
        Pump();
        return Read(window_, kArea);
    }

    // The backend's drawing as the server has done it, up to its last
    // request, a marker in the top right-hand corner, where no case draws:
    // the server keeps the order of one connection's requests, but not
    // between the backend's and the tests' own.
    Snapshot Settled() {
        dc_->SelectBrush({kMarker});
        dc_->FillRect({kArea.Right - 1, 0, kArea.Right, 1});
        EXPECT_TRUE(PumpUntil([&] { return PixelAt(window_, kArea.Right - 1, 0) == kMarker; }));
        return Read(window_, kArea);
    }

    RecordingHandler handler_;
    WindowHandle window_ = 0;
    platform::DeviceContext* dc_ = nullptr;
};

TEST_F(DrawingTest, EllipseStaysInsideTheRectangleWithoutItsRightAndBottomEdges) {
    dc_->SelectPen({kWhite, 1, PenStyle::Solid});
    dc_->SelectBrush({kRed});
    dc_->Ellipse(10, 20, 40, 50);
    Snapshot drawn = Drawn();
    EXPECT_EQ(InkBounds(drawn, kBlack), (Rect{10, 20, 40, 50}));
    // The centre, then the outline's leftmost, rightmost and lowest points; as 40 and 50 are
    // exclusive, the last column is 39 and the last row 49.
    EXPECT_EQ(drawn.At(25, 35), kRed);
    EXPECT_EQ(drawn.At(10, 35), kWhite);
    EXPECT_EQ(drawn.At(39, 35), kWhite);
    EXPECT_EQ(drawn.At(25, 49), kWhite);
}

TEST_F(DrawingTest, EllipseWithCrossedCornersDrawsTheSameAsNormalised) {
    dc_->SelectPen({kWhite, 1, PenStyle::Solid});
    dc_->SelectBrush({kRed});
    dc_->Ellipse(10, 20, 40, 50);
    Snapshot normal = Drawn();
    const Rect crossed[] = {{40, 50, 10, 20}, {40, 20, 10, 50}, {10, 50, 40, 20}};
    for (const Rect& corners : crossed) {
        Fill(kBlack);
        dc_->SelectPen({kWhite, 1, PenStyle::Solid});
        dc_->SelectBrush({kRed});
        dc_->Ellipse(corners.Left, corners.Top, corners.Right, corners.Bottom);
        EXPECT_EQ(Drawn().Image.Pixels, normal.Image.Pixels)
            << "Ellipse(" << corners.Left << ", " << corners.Top << ", " << corners.Right << ", "
            << corners.Bottom << ")";
    }
}

TEST_F(DrawingTest, EllipseOfAnEmptyRectangleDrawsNothing) {
    // A 3-pixel pen would leave visible marks if a rectangle of zero width or zero height were
    // still outlined.
    dc_->SelectPen({kWhite, 3, PenStyle::Solid});
    dc_->SelectBrush({kRed});
    dc_->Ellipse(10, 20, 10, 50);
    dc_->Ellipse(10, 20, 40, 20);
    EXPECT_EQ(InkBounds(Drawn(), kBlack), Rect{});
}

TEST_F(DrawingTest, EllipseWithClearBrushDrawsOnlyTheOutline) {
    dc_->SelectPen({kWhite, 1, PenStyle::Solid});
    dc_->SelectBrush({kRed, BrushStyle::Clear});
    dc_->Ellipse(10, 20, 40, 50);
    Snapshot outlineOnly = Drawn();
    EXPECT_EQ(outlineOnly.Count(kRed), 0);
    EXPECT_EQ(outlineOnly.At(25, 35), kBlack);
    EXPECT_EQ(InkBounds(outlineOnly, kBlack), (Rect{10, 20, 40, 50}));
}

struct EllipseCase {
    Rect Box;
    int PenWidth;
    bool Filled;
    friend void PrintTo(const EllipseCase& c, std::ostream* out) {
        *out << "Ellipse(" << c.Box.Left << ", " << c.Box.Top << ", " << c.Box.Right << ", "
             << c.Box.Bottom << ") pen " << c.PenWidth << (c.Filled ? " filled" : " clear");
    }
};

// The backend sends an ellipse as rectangles that it learnt from the
// server's arcs once for each shape; on the window they must be the arcs'
// pixels, the fill under the outline, both times.
class EllipseShapeTest : public DrawingTest {
protected:
    Snapshot Arcs(const EllipseCase& c) {
        Fill(kBlack);
        Settled();
        DrawArcs(probe_, window_, c.Box, kWhite, c.PenWidth, c.Filled ? &kRed : nullptr);
        return Read(window_, kArea);
    }

    Snapshot Backend(const EllipseCase& c) {
        Fill(kBlue);
        Fill(kBlack);
        dc_->SelectPen({kWhite, c.PenWidth, PenStyle::Solid});
        dc_->SelectBrush(c.Filled ? BrushDesc{kRed} : BrushDesc{kRed, BrushStyle::Clear});
        dc_->Ellipse(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom);
        return Settled();
    }

    void ExpectArcs(const EllipseCase& drawn, const EllipseCase& arcs) {
        Snapshot expected = Arcs(arcs);
        ASSERT_GT(expected.Count(kWhite), 0);
        for (int time = 1; time <= 2; ++time) {
            Snapshot got = Backend(drawn);
            EXPECT_TRUE(got.Image.Pixels == expected.Image.Pixels)
                << "drawing " << time << ": " << Differing(got, expected)
                << " pixels differ from the server's arcs";
        }
    }
};

class EllipseShapes : public EllipseShapeTest, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipseShapes, AreTheServersArcs) { ExpectArcs(GetParam(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseShapes,
    ::testing::Values(EllipseCase{{6, 6, 114, 94}, 3, true},  // a dial
                      EllipseCase{{6, 6, 113, 93}, 3, true},  // odd sizes
                      EllipseCase{{6, 6, 114, 94}, 3, false}, // outline only
                      EllipseCase{{10, 20, 40, 50}, 1, true}, // the thin line
                      EllipseCase{{10, 20, 41, 50}, 2, true},
                      EllipseCase{{10, 10, 90, 80}, 7, true},
                      EllipseCase{{50, 50, 52, 52}, 3, true}, // two pixels
                      EllipseCase{{50, 50, 53, 52}, 3, true},
                      EllipseCase{{5, 40, 115, 43}, 3, true},   // flat
                      EllipseCase{{60, 2, 62, 98}, 1, true},    // narrow
                      EllipseCase{{-30, -20, 60, 50}, 3, true}, // past the window's edges
                      EllipseCase{{80, 60, 200, 160}, 3, true}));

// More shapes than the window keeps, then the first again.
TEST_F(EllipseShapeTest, ShapeDroppedAndLearntAgainIsTheSame) {
    for (int size = 20; size <= 70; size += 10) {
        Backend({{10, 10, 10 + size, 10 + size}, 3, true});
    }
    ExpectArcs({{10, 10, 30, 30}, 3, true}, {{10, 10, 30, 30}, 3, true});
}

// The comparison above on a dial that is one pen width off: it must fail
// (ctest's x11_ellipse_must_fail runs it).
TEST_F(EllipseShapeTest, DISABLED_MustFailOnAPenOneWider) {
    ExpectArcs({{6, 6, 114, 94}, 3, true}, {{6, 6, 114, 94}, 2, true});
}

TEST_F(DrawingTest, LineToLeavesOutItsEndPixelAndMovesThePosition) {
    dc_->SelectPen({kWhite, 1, PenStyle::Solid});
    dc_->MoveTo(10, 10);
    dc_->LineTo(30, 10); // horizontal
    dc_->MoveTo(50, 10);
    dc_->LineTo(50, 30); // vertical
    dc_->MoveTo(60, 10);
    dc_->LineTo(80, 30); // diagonal
    dc_->MoveTo(10, 60);
    dc_->LineTo(20, 60);
    dc_->LineTo(20, 70); // continues from the end of the previous line
    Snapshot drawn = Drawn();
    EXPECT_EQ(drawn.At(10, 10), kWhite);
    EXPECT_EQ(drawn.At(29, 10), kWhite);
    EXPECT_EQ(drawn.At(30, 10), kBlack);
    EXPECT_EQ(drawn.At(50, 29), kWhite);
    EXPECT_EQ(drawn.At(50, 30), kBlack);
    EXPECT_EQ(drawn.At(79, 29), kWhite);
    EXPECT_EQ(drawn.At(80, 30), kBlack);
    EXPECT_EQ(drawn.At(20, 60), kWhite);
    EXPECT_EQ(drawn.At(20, 69), kWhite);
    EXPECT_EQ(drawn.At(20, 70), kBlack);
    EXPECT_EQ(drawn.Count(kWhite), 20 + 20 + 20 + 10 + 10);
}

TEST_F(DrawingTest, WideLineIsCenteredAndStopsBeforeItsEnd) {
    dc_->SelectPen({kGreen, 3, PenStyle::Solid});
    dc_->MoveTo(10, 40);
    dc_->LineTo(30, 40);
    Snapshot drawn = Drawn();
    // Three rows around y = 40 are 39 to 41, hence the exclusive bottom 42; the width of the pen
    // adds nothing at either end in x.
    EXPECT_EQ(InkBounds(drawn, kBlack), (Rect{10, 39, 30, 42}));
}

TEST_F(DrawingTest, FillRectCoversRightAndBottomExclusive) {
    dc_->SelectBrush({kGreen});
    dc_->FillRect({5, 5, 15, 10});
    // If the clear brush filled anything, the bounds below would grow to (60, 60).
    dc_->SelectBrush({kRed, BrushStyle::Clear});
    dc_->FillRect({50, 50, 60, 60});
    EXPECT_EQ(InkBounds(Drawn(), kBlack), (Rect{5, 5, 15, 10}));
}

TEST_F(DrawingTest, OpaqueTextOutFillsExactlyItsCellAndAdvancesThePosition) {
    dc_->SelectFont({"MS Sans Serif", -11, true});
    dc_->SetTextColor(kWhite);
    dc_->SetBkColor(kBlue);
    dc_->SetBkMode(BackgroundMode::Opaque);
    platform::Size cell = dc_->TextExtent("Ag");
    ASSERT_GT(cell.Width, 0);
    dc_->WriteText(10, 10, "Ag");
    dc_->SelectPen({kRed, 1, PenStyle::Solid});
    // Starts where the text left the position. Only if that is at x = 10 + cell.Width is the line
    // vertical, and so red at row 30 of that column.
    dc_->LineTo(10 + cell.Width, 60);
    Snapshot drawn = Drawn();
    Rect cellRect{10, 10, 10 + cell.Width, 10 + cell.Height};
    int glyphPixels = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 10 + cell.Width + 5; ++x) {
            bool inside = x >= cellRect.Left && x < cellRect.Right && y >= cellRect.Top &&
                          y < cellRect.Bottom;
            // The column just right of the cell holds the red line, so it is exempt from the check
            // for black.
            if (!inside && x != cellRect.Right) {
                ASSERT_EQ(drawn.At(x, y), kBlack) << "outside the cell at " << x << ", " << y;
            }
            if (inside) {
                ASSERT_NE(drawn.At(x, y), kBlack) << "unfilled cell pixel at " << x << ", " << y;
                // Counts whatever is not pure background, so blended edge pixels of the glyphs
                // count as well.
                glyphPixels += drawn.At(x, y) != kBlue;
            }
        }
    }
    EXPECT_GT(glyphPixels, 10);
    EXPECT_EQ(drawn.At(cellRect.Right, 30), kRed) << "the position after TextOut";
}

TEST_F(DrawingTest, TransparentTextOutLeavesTheBackground) {
    dc_->SetTextColor(kWhite);
    dc_->SetBkColor(kBlue);
    dc_->SetBkMode(BackgroundMode::Transparent);
    dc_->WriteText(10, 10, "Ag");
    Snapshot drawn = Drawn();
    EXPECT_EQ(drawn.Count(kBlue), 0);
    EXPECT_GT(static_cast<int>(drawn.Image.Pixels.size()) - drawn.Count(kBlack), 10);
}

struct TextCase {
    const char* Text;
    platform::FontDesc Font;
    int X;
    int Y;
    friend void PrintTo(const TextCase& c, std::ostream* out) {
        *out << '"' << c.Text << "\" in \"" << c.Font.Name << "\" " << c.Font.Height
             << (c.Font.Italic ? " italic" : "") << " at " << c.X << ", " << c.Y;
    }
};

// The backend sends an opaque text as the picture of its cell, learnt once
// from the server; on the window it must be what the cell's fill and the
// glyphs drawn over it give, both times, whatever was under it before.
class OpaqueTextTest : public DrawingTest {
protected:
    // The cell filled with the background, then the glyphs over it.
    Snapshot FillAndGlyphs(const TextCase& c, ColorRef background) {
        return CellDrawn(c, background, BackgroundMode::Transparent);
    }

    // Another colour under the cell, and the text opaque; around the cell,
    // where ink that leaves it falls, as FillAndGlyphs has it.
    Snapshot Opaque(const TextCase& c, ColorRef under) {
        return CellDrawn(c, under, BackgroundMode::Opaque);
    }

    Snapshot CellDrawn(const TextCase& c, ColorRef cellColor, BackgroundMode mode) {
        Fill(kBlack);
        const platform::Size cell = Cell(c);
        dc_->SelectBrush({cellColor});
        dc_->FillRect({c.X, c.Y, c.X + cell.Width, c.Y + cell.Height});
        dc_->SetBkMode(mode);
        dc_->WriteText(c.X, c.Y, c.Text);
        return Settled();
    }

    platform::Size Cell(const TextCase& c) {
        dc_->SelectFont(c.Font);
        dc_->SetTextColor(kTextColor);
        dc_->SetBkColor(kSilver);
        return dc_->TextExtent(c.Text);
    }

    void ExpectFillAndGlyphs(const TextCase& c, ColorRef referenceBackground) {
        Snapshot expected = FillAndGlyphs(c, referenceBackground);
        ASSERT_GT(expected.Count(referenceBackground), 0);
        const ColorRef unders[] = {kBlue, kGreen};
        for (ColorRef under : unders) {
            Snapshot got = Opaque(c, under);
            EXPECT_TRUE(got.Image.Pixels == expected.Image.Pixels)
                << "over " << under << ": " << Differing(got, expected)
                << " pixels differ from the fill and the glyphs";
        }
    }

    static constexpr ColorRef kSilver = 0xC0C0C0;
    static constexpr ColorRef kTextColor = 0x800000; // navy
};

class OpaqueTexts : public OpaqueTextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(OpaqueTexts, AreTheFillAndTheGlyphs) { ExpectFillAndGlyphs(GetParam(), kSilver); }

// The face's numerals are in the form's font, bold.
const platform::FontDesc kDialFont{"MS Sans Serif", -11, true};
INSTANTIATE_TEST_SUITE_P(
    Cases, OpaqueTexts,
    ::testing::Values(TextCase{"12", kDialFont, 50, 40}, TextCase{"1", kDialFont, 10, 10},
                      TextCase{"4", kDialFont, 30, 60}, // its ink leaves the cell
                      TextCase{"Q.Zel", {"MS Sans Serif", -11}, 20, 70},
                      TextCase{"fjord", {"Times New Roman", -16, false, true}, 20, 30},
                      TextCase{"10", {"Arial", 40}, 10, 20},
                      TextCase{"9", kDialFont, -3, -4}, // past the window's edges
                      TextCase{"11", kDialFont, 112, 90}));

// More texts than the window keeps, then the first again; and with the
// drawing limited to a region, as a paint limits it.
TEST_F(OpaqueTextTest, TextDroppedAndLearntAgainIsTheSame) {
    for (int n = 0; n < 40; ++n) {
        Opaque({std::to_string(n).c_str(), kDialFont, 10, 10}, kBlack);
    }
    ExpectFillAndGlyphs({"12", kDialFont, 50, 40}, kSilver);
}

// The same text in other colours first: each pair of colours is a cell
// of its own.
TEST_F(OpaqueTextTest, OtherColoursAreOtherCells) {
    const TextCase c{"12", kDialFont, 50, 40};
    Cell(c);
    dc_->SetBkMode(BackgroundMode::Opaque);
    dc_->SetTextColor(kRed);
    dc_->WriteText(c.X, c.Y, c.Text);
    dc_->SetTextColor(kTextColor);
    dc_->SetBkColor(kWhite);
    dc_->WriteText(c.X, c.Y, c.Text);
    ExpectFillAndGlyphs(c, kSilver);
}

TEST_F(OpaqueTextTest, ClippedAsTheFillAndTheGlyphs) {
    const TextCase c{"12", {"Arial", 40}, 10, 20};
    // The left of the text, and the marker's pixel that Settled waits for.
    Region clip = XCreateRegion();
    XRectangle part{0, 0, 30, 100};
    XRectangle marker{kArea.Right - 1, 0, 1, 1};
    XUnionRectWithRegion(&part, clip, clip);
    XUnionRectWithRegion(&marker, clip, clip);
    auto& dc = static_cast<platform::x11::X11DeviceContext&>(*dc_);
    const auto clipped = [&](auto draw) {
        Fill(kBlack);
        dc.SetClip(clip);
        Snapshot drawn = draw();
        dc.SetClip(nullptr);
        return drawn;
    };
    Snapshot expected = clipped([&] { return FillAndGlyphs(c, kSilver); });
    Snapshot got = clipped([&] { return Opaque(c, kGreen); });
    XDestroyRegion(clip);
    EXPECT_TRUE(got.Image.Pixels == expected.Image.Pixels)
        << Differing(got, expected) << " pixels differ from the fill and the glyphs";
}

// The comparison above against a fill one step of grey lighter: it must
// fail (ctest's x11_opaque_text_must_fail runs it).
TEST_F(OpaqueTextTest, DISABLED_MustFailOnAnotherBackground) {
    ExpectFillAndGlyphs({"12", kDialFont, 50, 40}, 0xC1C1C1);
}

// A text whose ink leaves its cell goes as one picture only where the
// window holds one known pixel under that ink: the inside of the filled
// ellipse or rectangle drawn last, nothing drawn over it since. Whatever
// the path, the window gets what the cell's fill and the glyphs give.
struct SpillCase {
    const char* Name;
    TextCase Text;
    bool Dial;       // the ellipse under the text, else a rectangle
    bool LineAcross; // a line through the ink outside the cell, before the text
    bool OnePicture; // the text goes as one request
    friend void PrintTo(const SpillCase& c, std::ostream* out) { *out << c.Name; }
};

class SpillTest : public OpaqueTextTest {
protected:
    // The fill under the text, and the line when the case has one.
    void Under(const SpillCase& c) {
        Fill(kBlack);
        dc_->SelectPen({kGreen, 3, PenStyle::Solid});
        dc_->SelectBrush({kWhite});
        if (c.Dial) {
            dc_->Ellipse(6, 6, 114, 94);
        } else {
            dc_->FillRect({10, 10, 110, 90});
        }
        if (c.LineAcross) {
            LineThroughTheInk(c);
        }
    }

    // A vertical line one pixel right of the cell, where the "4" and the
    // italic "f" leave it.
    void LineThroughTheInk(const SpillCase& c) {
        const platform::Size cell = Cell(c.Text);
        dc_->SelectPen({kRed, 1, PenStyle::Solid});
        dc_->MoveTo(c.Text.X + cell.Width, c.Text.Y - 5);
        dc_->LineTo(c.Text.X + cell.Width, c.Text.Y + cell.Height + 5);
    }

    Snapshot Expected(const SpillCase& c) {
        Under(c);
        const platform::Size cell = Cell(c.Text);
        dc_->SelectBrush({kSilver});
        dc_->FillRect({c.Text.X, c.Text.Y, c.Text.X + cell.Width, c.Text.Y + cell.Height});
        dc_->SetBkMode(BackgroundMode::Transparent);
        dc_->WriteText(c.Text.X, c.Text.Y, c.Text.Text);
        return Settled();
    }

    // The text opaque over what Under left; the requests that it took.
    unsigned long Drawn(const SpillCase& c, Snapshot& drawn) {
        Under(c);
        Cell(c.Text);
        dc_->SetBkMode(BackgroundMode::Opaque);
        const unsigned long first = NextRequest(Connection());
        dc_->WriteText(c.Text.X, c.Text.Y, c.Text.Text);
        const unsigned long requests = NextRequest(Connection()) - first;
        drawn = Settled();
        return requests;
    }

    Display* Connection() {
        return static_cast<platform::x11::X11DeviceContext&>(*dc_).Connection();
    }

    static void ExpectSame(const Snapshot& got, const Snapshot& expected, int time) {
        EXPECT_TRUE(got.Image.Pixels == expected.Image.Pixels)
            << "drawing " << time << ": " << Differing(got, expected)
            << " pixels differ from the fill and the glyphs";
    }

    void ExpectFillAndGlyphs(const SpillCase& c) {
        const Snapshot expected = Expected(c);
        for (int time = 1; time <= 2; ++time) {
            Snapshot got;
            const unsigned long requests = Drawn(c, got);
            ExpectSame(got, expected, time);
            if (time == 2) {
                EXPECT_EQ(requests == 1, c.OnePicture) << requests << " requests";
            }
        }
    }
};

class SpillCases : public SpillTest, public ::testing::WithParamInterface<SpillCase> {};

TEST_P(SpillCases, AreTheFillAndTheGlyphs) { ExpectFillAndGlyphs(GetParam()); }

const TextCase kFour{"4", kDialFont, 30, 40};
INSTANTIATE_TEST_SUITE_P(
    Cases, SpillCases,
    ::testing::Values(
        SpillCase{"four on the dial", kFour, true, false, true},
        SpillCase{"four on a rectangle", kFour, false, false, true},
        SpillCase{"italic on the dial",
                  {"fjord", {"Times New Roman", -16, false, true}, 30, 35},
                  true,
                  false,
                  true},
        SpillCase{"four with a line across its ink", kFour, true, true, false},
        SpillCase{"four on the dial's outline", {"4", kDialFont, 108, 40}, true, false, false},
        SpillCase{"four past the rectangle", {"4", kDialFont, 104, 40}, false, false, false}));

// The case with the line, the line drawn past the context on a connection
// of its own: the context takes the ink's place for the fill's, and the
// comparison must fail (ctest's x11_spill_must_fail runs it).
TEST_F(SpillTest, DISABLED_MustFailOnALineTheContextDidNotDraw) {
    const SpillCase c{"four with a line unseen", kFour, true, true, false};
    const Snapshot expected = Expected(c);
    for (int time = 1; time <= 2; ++time) {
        Under({c.Name, c.Text, c.Dial, false, false});
        // The dial reaches the server before the other client's line.
        XSync(Connection(), False);
        const platform::Size cell = Cell(c.Text);
        const int x = c.Text.X + cell.Width;
        // The context's line leaves out its end point.
        DrawThinLine(probe_, static_cast<XWindow>(window_), {x, c.Text.Y - 5},
                     {x, c.Text.Y + cell.Height + 4}, kRed);
        dc_->SetBkMode(BackgroundMode::Opaque);
        dc_->WriteText(c.Text.X, c.Text.Y, c.Text.Text);
        ExpectSame(Settled(), expected, time);
    }
}

TEST_F(DrawingTest, GetDCRestoresTheDefaults) {
    dc_->SelectPen({kRed, 3, PenStyle::Solid});
    dc_->SelectBrush({kBlue});
    dc_->SetBkMode(BackgroundMode::Transparent);
    dc_->MoveTo(50, 50);
    // Asking again for the same window must undo the pen, brush, mode and position set above; the
    // drawing below relies on the defaults alone.
    platform::DeviceContext* dc = P().GetDC(window_);
    ASSERT_NE(dc, nullptr);
    dc->FillRect({0, 0, 60, 60}); // white brush
    dc->LineTo(20, 0);            // black 1-pixel pen from (0, 0)
    dc->WriteText(0, 70, "Ag");   // black on opaque white
    Snapshot drawn = Drawn();
    EXPECT_EQ(drawn.At(30, 30), kWhite);
    EXPECT_EQ(drawn.At(10, 0), kBlack);
    EXPECT_EQ(drawn.At(10, 1), kWhite);
    // This pixel lies below the filled square and was black before, so only an opaque text
    // background can have turned it white.
    EXPECT_EQ(drawn.At(0, 70), kWhite) << "the text cell is opaque white";
}

struct FontCase {
    platform::FontDesc Font;
    int CellHeight;
    // googletest finds this through argument-dependent lookup and prints the case with it when a
    // test fails.
    friend void PrintTo(const FontCase& c, std::ostream* out) {
        *out << '"' << c.Font.Name << "\" Height " << c.Font.Height << (c.Font.Bold ? " bold" : "")
             << (c.Font.Italic ? " italic" : "");
    }
};

class FontMetricsTest : public DrawingTest, public ::testing::WithParamInterface<FontCase> {};

// Forms are laid out for a 13-pixel cell at Height -11; the substitute for
// "MS Sans Serif" must keep it.
TEST_P(FontMetricsTest, CellHeight) {
    dc_->SelectFont(GetParam().Font);
    EXPECT_EQ(dc_->TextExtent("0").Height, GetParam().CellHeight);
    // Empty text has no width to measure but must still report the full height of the cell.
    EXPECT_EQ(dc_->TextExtent("").Height, GetParam().CellHeight);
}

// The cases at -11 must all give 13: neither weight, slant nor the letter case of the name may
// change the cell.
INSTANTIATE_TEST_SUITE_P(Substitutes, FontMetricsTest,
                         ::testing::Values(FontCase{{"MS Sans Serif", -11, true}, 13},
                                           FontCase{{"MS Sans Serif", -11, false}, 13},
                                           FontCase{{"ms sans serif", -11, false, true}, 13},
                                           FontCase{{"Microsoft Sans Serif", -11, true}, 13},
                                           // A positive height is the cell height.
                                           FontCase{{"MS Sans Serif", 26, false}, 26}));

} // namespace
} // namespace x11test
