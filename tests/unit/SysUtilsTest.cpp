/*
 * Checks the text, date and arithmetic helpers against tables of input and expected result, and
 * the floating-point start-up by reading the processor's mode back. The date tests build on
 * NullTest, since Now takes its time from the installed platform. The floating-point test has two
 * forms, one for x86 and one for other processors, of which the build takes one.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include "NullFixture.h"
#include "vcl/FloatingPoint.h"
#include "vcl/SysUtils.h"
#include "vcl/Windows.h"

namespace {

TEST(StrToFloat, ParsesDecimalText) {
    struct Row {
        const char* Text;
        Extended Value;
    };
    // The literal 0.1 would be a double and differ from the parsed value where Extended is wider,
    // hence the division. A number too small to hold becomes 0, whereas one too large is an error
    // in the next test.
    for (const Row& row : {Row{"0", 0}, Row{"7", 7}, Row{"59", 59}, Row{"-3", -3}, Row{"+12", 12},
                           Row{"2.5", 2.5}, Row{".5", 0.5}, Row{"1e3", 1000}, Row{" 42 ", 42},
                           Row{"0.1", Extended(1) / Extended(10)}, Row{"1e-99999", 0}}) {
        EXPECT_TRUE(StrToFloat(row.Text) == row.Value) << row.Text;
    }
}

TEST(StrToFloat, RejectsWhatIsNotANumber) {
    // The C library's strtold takes "0x10", "inf" and "nan"; here they are errors, and so are
    // commas, inner blanks and text left over after a number.
    for (const char* text : {"", " ", "1,5", "1.000,5", "1 000", "abc", "1e", "--1", "0x10",
                             "1.5.2", "inf", "nan", "1e99999"}) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(),
                      "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

class FormatDateTimeTest : public NullTest {};

TEST_F(FormatDateTimeTest, OneLetterPatternsWithoutLeadingZero) {
    // The 999 milliseconds must not round the 9 seconds up to 10.
    const TDateTime morning = EncodeDate(2026, 12, 18) + EncodeTime(7, 5, 9, 999);
    EXPECT_EQ(FormatDateTime("h", morning), "7");
    EXPECT_EQ(FormatDateTime("n", morning), "5");
    EXPECT_EQ(FormatDateTime("s", morning), "9");
    const TDateTime evening = EncodeDate(2026, 12, 18) + EncodeTime(23, 0, 59, 0);
    EXPECT_EQ(FormatDateTime("h", evening), "23");
    EXPECT_EQ(FormatDateTime("n", evening), "0");
    EXPECT_EQ(FormatDateTime("s", evening), "59");
    // Minutes are "n"; "m" throws, and so does the doubled "hh".
    EXPECT_THROW(FormatDateTime("hh", morning), EConvertError);
    EXPECT_THROW(FormatDateTime("m", morning), EConvertError);
}

TEST_F(FormatDateTimeTest, NowReadsThePlatformEveryCall) {
    // One sample for each call of Now: the hour 1 comes from the first and the second 6 from the
    // second, which a stored time could not give.
    Script({"01:02:03", "04:05:06"});
    EXPECT_EQ(FormatDateTime("h", Now()), "1");
    EXPECT_EQ(FormatDateTime("s", Now()), "6");
    EXPECT_EQ(Null.LocalTimeReads, 2);
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Row {
        int A, B, C, Result;
    };
    // -11 * 120 / 96 is -13.75 and gives -14; 7 * -1 / 2 is -3.5 and gives -4. A zero divisor and
    // a result beyond 32 bits, such as 4000000000, both return -1, which a caller cannot tell from
    // a true -1.
    for (const Row& r : {Row{-11, 120, 96, -14}, Row{138, 16, 13, 170}, Row{136, 16, 13, 167},
                         Row{96, 16, 13, 118}, Row{120, 16, 13, 148}, Row{1, 1, 2, 1},
                         Row{-1, 1, 2, -1}, Row{3, 1, 2, 2}, Row{1, 1, 3, 0}, Row{5, 5, 0, -1},
                         Row{2000000000, 2, 1, -1}, Row{7, -1, 2, -4}}) {
        EXPECT_EQ(MulDiv(r.A, r.B, r.C), r.Result) << r.A << " " << r.B << " " << r.C;
    }
}

#if defined(__i386__) || defined(__x86_64__)
// From Windows' start state, and from one that rounds toward zero, the
// start-up leaves 64-bit precision and rounding to nearest, the exception
// masks as they were.
TEST(FloatingPoint, ExtendedPrecisionRoundToNearest) {
    // The control word stays in force for the thread, so it is put back for the tests that follow.
    const unsigned short saved = GetX87ControlWord();
    for (unsigned short start : {WindowsStartControlWord, static_cast<unsigned short>(0x0E7F)}) {
        SetX87ControlWord(start);
        EXPECT_TRUE(SetExtendedPrecision());
        // 0x0E7F holds 3 (toward zero) in the rounding bits 10 and 11 and 2 (53 bits) in the
        // precision bits 8 and 9. 0x037F holds 0 and 3 there, with the low byte 7F unchanged.
        EXPECT_EQ(GetX87ControlWord(), 0x037F) << std::hex << start;
    }
    SetX87ControlWord(saved);
}
#else
// From every other rounding mode the start-up returns to rounding to
// nearest, and says so.
TEST(FloatingPoint, ExtendedPrecisionRoundToNearest) {
    for (int start : {FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD, FE_TONEAREST}) {
        ASSERT_EQ(std::fesetround(start), 0) << start;
        EXPECT_TRUE(SetExtendedPrecision());
        EXPECT_EQ(std::fegetround(), FE_TONEAREST) << start;
    }
}
#endif

} // namespace
