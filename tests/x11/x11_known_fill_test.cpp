// What the context knows the window holds under its next drawing.
// GoogleTest before Xlib, whose None macro clashes with it.
#include <gtest/gtest.h>
#include <optional>

#include "platform/x11/x11_known_fill.h"

namespace {

using platform::x11::X11KnownFill;

// Position and size, not two corners: {7, 2, 3, 3} covers columns 7 to 9 and rows 2 to 4.
struct Box {
    int X, Y, Width, Height;
};

struct UnderCase {
    const char* Name;
    Box Asked;
    // Empty means that the case calls no Touch at all.
    std::optional<Box> Touched;
    // The expected answer; empty stands for "not known", which differs from every pixel value, 0
    // included.
    std::optional<unsigned long> Pixel;
    friend void PrintTo(const UnderCase& c, std::ostream* out) { *out << c.Name; }
};

class KnownFillUnder : public ::testing::TestWithParam<UnderCase> {};

// A fill of two rectangles side by side and a third under the first, as
// an ellipse's rows come.
TEST_P(KnownFillUnder, IsThePixelWhereTheFillCoversAndNothingTouched) {
    const UnderCase& c = GetParam();
    X11KnownFill fill;
    // Together an L: the bounding box is 20 by 15, but columns 10 to 19 of rows 10 to 14 belong to
    // no rectangle, so an answer from the bounding box alone would fail "in the notch".
    fill.Set({{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 5}}, 7);
    if (c.Touched) {
        fill.Touch(c.Touched->X, c.Touched->Y, c.Touched->Width, c.Touched->Height);
    }
    EXPECT_EQ(fill.Under(c.Asked.X, c.Asked.Y, c.Asked.Width, c.Asked.Height), c.Pixel);
}

// Right and bottom edges are exclusive. "One pixel out" asks for columns 5 to 10 in rows where the
// fill ends at column 9; "touched beside" starts at column 7, just after the asked columns 2 to 6,
// so the pixel stays known.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownFillUnder,
    ::testing::Values(UnderCase{"inside one rectangle", {2, 2, 3, 3}, std::nullopt, 7UL},
                      UnderCase{"across two", {5, 2, 10, 8}, std::nullopt, 7UL},
                      UnderCase{"the whole fill's top", {0, 0, 20, 10}, std::nullopt, 7UL},
                      UnderCase{"one pixel out", {5, 10, 6, 2}, std::nullopt, std::nullopt},
                      UnderCase{"in the notch", {12, 12, 2, 2}, std::nullopt, std::nullopt},
                      UnderCase{"past the top", {2, -1, 3, 3}, std::nullopt, std::nullopt},
                      UnderCase{"empty", {2, 2, 0, 3}, std::nullopt, std::nullopt},
                      UnderCase{"touched inside", {2, 2, 5, 5}, Box{6, 6, 1, 1}, std::nullopt},
                      UnderCase{"touched beside", {2, 2, 5, 5}, Box{7, 2, 3, 3}, 7UL},
                      UnderCase{"touched around", {2, 2, 5, 5}, Box{0, 0, 20, 15}, std::nullopt},
                      UnderCase{"beyond 16 bits", {40000, 2, 5, 5}, std::nullopt, std::nullopt}));

TEST(KnownFill, ForgottenOrSetAnew) {
    X11KnownFill fill;
    EXPECT_EQ(fill.Under(0, 0, 1, 1), std::nullopt) << "nothing known at first";
    fill.Set(0, 0, 10, 10, 3);
    fill.Touch(0, 0, 2, 2);
    EXPECT_EQ(fill.Under(0, 0, 1, 1), std::nullopt);
    fill.Set(0, 0, 10, 10, 4);
    EXPECT_EQ(fill.Under(0, 0, 1, 1), 4UL) << "a new fill covers what was touched";
    fill.Forget();
    EXPECT_EQ(fill.Under(0, 0, 1, 1), std::nullopt);
    // Set again after Forget, or the last check would pass without the touch having any effect.
    fill.Set(0, 0, 10, 10, 4);
    // The touch is far from the pixel asked for at 5, 5, yet the whole fill must become unknown:
    // -70000 is below the -32768 that a 16-bit coordinate can hold.
    fill.Touch(-70000, 0, 1, 1);
    EXPECT_EQ(fill.Under(5, 5, 1, 1), std::nullopt) << "a touch that a rectangle cannot hold";
}

} // namespace
