/*
 * Checks DecodeIconArt, which turns a palette and rows of characters into ARGB pixels. The real
 * icon is read from the source tree and judged by its size, its number of colours and the kinds of
 * colour it holds; small arts built in memory pin exact pixel values, the limit of sixteen colours
 * and the error text for malformed input. MakeArt supplies a valid frame, so that a case spells
 * out just the part it is about.
 */
#include "vcl/Icon.h"

#include "SourceFile.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Art of 32 rows of "." with the given palette; rows[i] replaces row i.
std::string MakeArt(const std::string& palette, const std::vector<std::string>& rows = {}) {
    std::string art = "palette\n. none\n" + palette + "pixels\n";
    // Missing rows are filled with transparent ones, but a given row is neither padded nor cut,
    // which the wrong-length cases need. Rows past IconArtSize are dropped, so the row-count cases
    // write out their text with Rows.
    for (int row = 0; row < IconArtSize; ++row)
        art += (row < static_cast<int>(rows.size()) ? rows[row] : std::string(32, '.')) + "\n";
    return art;
}

std::uint32_t PixelAt(const platform::IconImage& image, int x, int y) {
    // Rows follow one another from the top: in an image 32 wide, (31, 1) is index 1 * 32 + 31 =
    // 63. The caller keeps x and y in range.
    return image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                        static_cast<std::size_t>(x)];
}

int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
bool IsOpaque(std::uint32_t argb) { return (argb >> 24) == 0xFF; }

bool IsYellow(std::uint32_t c) { return Red(c) >= 0xC0 && Green(c) >= 0xA0 && Blue(c) < 0x80; }
bool IsBlue(std::uint32_t c) { return Blue(c) >= 0x80 && Red(c) < 0x60 && Green(c) < 0x80; }

// Red below blue keeps out white, whose channels are equal; the lower bound on red keeps this kind
// apart from IsBlue, which wants red under 0x60.
bool IsLightBlue(std::uint32_t c) {
    return Blue(c) >= 0xE0 && Green(c) >= 0xA0 && Red(c) >= 0x60 && Red(c) < Blue(c);
}

bool Contains(const platform::IconImage& image, bool (*kind)(std::uint32_t)) {
    for (const std::uint32_t pixel : image.Pixels)
        if (IsOpaque(pixel) && kind(pixel))
            return true;
    return false;
}

} // namespace

TEST(IconArt, MainIconIsA32By32PictureOfSixteenColoursAtMost) {
    const std::string art = ReadSourceFile("window/MainIcon.txt");
    ASSERT_FALSE(art.empty()) << "window/MainIcon.txt not found under " << SourceDir();
    const platform::IconImage icon = DecodeIconArt(art);

    ASSERT_EQ(icon.Width, 32);
    ASSERT_EQ(icon.Height, 32);
    ASSERT_EQ(icon.Pixels.size(), 32u * 32u);
    std::set<std::uint32_t> colours;
    for (const std::uint32_t pixel : icon.Pixels) {
        // A pixel is either 0 or fully opaque; partial alpha fails.
        EXPECT_TRUE(pixel == 0 || IsOpaque(pixel)) << std::hex << pixel;
        if (IsOpaque(pixel))
            colours.insert(pixel);
    }
    EXPECT_LE(colours.size(), 16u);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(PixelAt(icon, x, y), 0u) << "corner " << x << "," << y;
    EXPECT_TRUE(Contains(icon, IsBlue)) << "no blue tower";
    EXPECT_TRUE(Contains(icon, IsYellow)) << "no lit window";
    EXPECT_TRUE(Contains(icon, IsLightBlue)) << "no light-blue edge";
}

TEST(IconArt, DecodesColoursAndTransparencyAsArgbRowsFromTheTop) {
    std::string top(32, '.');
    top[0] = 'B';
    top[31] = 'y';
    // Mixes CRLF with LF line ends and upper with lower case hex digits, and makes '_' a second
    // transparent character beside the '.' of MakeArt.
    const std::string art = "! a comment before the palette\r\n" +
                            MakeArt("B 2040C0\r\ny ffe040\n! a comment inside\n_ none\n",
                                    {top, std::string(31, '.') + "_"});
    const platform::IconImage icon = DecodeIconArt(art);

    EXPECT_EQ(PixelAt(icon, 0, 0), 0xFF2040C0u);
    EXPECT_EQ(PixelAt(icon, 31, 0), 0xFFFFE040u);
    EXPECT_EQ(PixelAt(icon, 1, 0), 0u);
    EXPECT_EQ(PixelAt(icon, 31, 1), 0u);
    EXPECT_EQ(PixelAt(icon, 0, 31), 0u);
}

// Palette entries "a 000000", "b 000001", ... of distinct colours.
std::string DistinctColours(int count) {
    std::string palette;
    for (int i = 0; i < count; ++i) {
        char entry[16];
        // For i = 15 this gives "p 00000F". The first entry, 000000, is a colour too: opaque
        // black, not transparency.
        std::snprintf(entry, sizeof entry, "%c %06X\n", 'a' + i, i);
        palette += entry;
    }
    return palette;
}

TEST(IconArt, SixteenColoursBesidesNoneAreAllowed) {
    const platform::IconImage icon =
        DecodeIconArt(MakeArt(DistinctColours(16) + "_ none\n", {std::string(32, 'p')}));
    EXPECT_EQ(PixelAt(icon, 5, 0), 0xFF00000Fu);
}

// Name also becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits or underscores. Message is a part of the expected error text, not the whole.
struct MalformedArt {
    const char* Name;
    std::string Art;
    const char* Message;
    // The case's name, not its bytes, in the test's report.
    friend void PrintTo(const MalformedArt& art, std::ostream* out) { *out << art.Name; }
};

class IconArtMalformed : public testing::TestWithParam<MalformedArt> {};

TEST_P(IconArtMalformed, RaisesEReadErrorThatNamesTheFault) {
    try {
        DecodeIconArt(GetParam().Art);
        FAIL() << "no exception";
    } catch (const EReadError& error) {
        EXPECT_NE(error.Message().find(GetParam().Message), std::string::npos) << error.Message();
    }
}

std::string Rows(int count) {
    std::string rows;
    for (int row = 0; row < count; ++row)
        rows += std::string(32, '.') + "\n";
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IconArtMalformed,
    testing::Values(
        MalformedArt{"UnknownCharacter",
                     MakeArt("", {std::string(32, '.'), std::string(31, '.') + "Z"}),
                     "line 5: unknown palette character 'Z'"},
        MalformedArt{"ShortRow", MakeArt("", {std::string(31, '.')}), "has 31 pixels, expected 32"},
        MalformedArt{"LongRow", MakeArt("", {std::string(33, '.')}), "has 33 pixels, expected 32"},
        MalformedArt{"TooFewRows", "palette\n. none\npixels\n" + Rows(31),
                     "31 pixel rows, expected 32"},
        MalformedArt{"TooManyRows", "palette\n. none\npixels\n" + Rows(33),
                     "line 36: more than 32 pixel rows"},
        MalformedArt{"SeventeenColours", MakeArt(DistinctColours(17)), "more than 16 colours"},
        MalformedArt{"BadHexDigit", MakeArt("B 2040CG\n"), "bad colour \"2040CG\" for 'B'"},
        MalformedArt{"ShortHex", MakeArt("B 2040C\n"), "bad colour \"2040C\""},
        MalformedArt{"SignedHex", MakeArt("B -40C0F\n"), "bad colour \"-40C0F\""},
        MalformedArt{"NoColour", MakeArt("B\n"), "line 3: a palette entry is"},
        MalformedArt{"DuplicateCharacter", MakeArt("B 2040C0\nB 000000\n"), "defined twice"},
        MalformedArt{"NoPixelsSection", "palette\n. none\n", "no \"pixels\" section"},
        MalformedArt{"NoPalette", "pixels\n" + Rows(32), "must begin with \"palette\""}),
    [](const testing::TestParamInfo<MalformedArt>& param) { return param.param.Name; });
