// TSoftExtended against GNU MPFR at a precision of 64 bits with rounding to
// nearest: every operand that the readings and the face give it, then
// random operands. On x86 the same operands go to the x87 as well, whose
// products, sums and conversions must agree bit for bit and whose sines and
// cosines, which the C library computes to within an ulp, must give the
// same pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

// After <cstdint>, for the intmax_t functions.
#include <mpfr.h>

#include "clock/ClockFace.h"
#include "tests/sweep/HandSweep.h"
#include "vcl/FloatingPoint.h"
#include "vcl/SoftExtended.h"

namespace {

// An MPFR number of 64 bits; every operation rounds to nearest, ties to
// even.
class TMpfr {
public:
    TMpfr() { mpfr_init2(F, 64); }
    explicit TMpfr(double x) : TMpfr() { mpfr_set_d(F, x, MPFR_RNDN); }
    explicit TMpfr(int x) : TMpfr() { mpfr_set_si(F, x, MPFR_RNDN); }
    TMpfr(const TMpfr& other) : TMpfr() { mpfr_set(F, other.F, MPFR_RNDN); }
    TMpfr& operator=(const TMpfr& other) {
        if (this != &other) {
            mpfr_set(F, other.F, MPFR_RNDN);
        }
        return *this;
    }
    ~TMpfr() { mpfr_clear(F); }

    static TMpfr Of(const TSoftExtended& x) {
        TMpfr m;
        mpfr_set_uj_2exp(m.F, x.Significand(), x.Exponent() - 63, MPFR_RNDN);
        if (x.Negative()) {
            mpfr_neg(m.F, m.F, MPFR_RNDN);
        }
        return m;
    }

    template <typename Op> static TMpfr Apply(Op op, const TMpfr& a, const TMpfr& b) {
        TMpfr r;
        op(r.F, a.F, b.F, MPFR_RNDN);
        return r;
    }

    mpfr_t F{};
};

TMpfr operator*(const TMpfr& a, const TMpfr& b) { return TMpfr::Apply(mpfr_mul, a, b); }
TMpfr operator+(const TMpfr& a, const TMpfr& b) { return TMpfr::Apply(mpfr_add, a, b); }
TMpfr operator-(const TMpfr& a, const TMpfr& b) { return TMpfr::Apply(mpfr_sub, a, b); }
TMpfr operator/(const TMpfr& a, const TMpfr& b) { return TMpfr::Apply(mpfr_div, a, b); }

TMpfr MpfrSin(const TMpfr& a) {
    TMpfr r;
    mpfr_sin(r.F, a.F, MPFR_RNDN);
    return r;
}

TMpfr MpfrCos(const TMpfr& a) {
    TMpfr r;
    mpfr_cos(r.F, a.F, MPFR_RNDN);
    return r;
}

bool Same(const TSoftExtended& s, const TMpfr& m) { return mpfr_equal_p(TMpfr::Of(s).F, m.F) != 0; }

::testing::AssertionResult Agree(const TSoftExtended& s, const TMpfr& m) {
    if (Same(s, m)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "soft " << mpfr_get_ld(TMpfr::Of(s).F, MPFR_RNDN) << " (" << std::hex
           << s.Significand() << " e" << std::dec << s.Exponent() << "), MPFR "
           << mpfr_get_ld(m.F, MPFR_RNDN);
}

std::int64_t TruncOf(const TMpfr& m) { return mpfr_get_sj(m.F, MPFR_RNDZ); }

// Each hand's angle step, readings and lengths at one client size.
struct THandCase {
    double Step;
    std::vector<double> Positions;
    int (*Length)(int CenterX);
};

// The readings of every second, minute and hour of the day, formed in MPFR
// as the clock forms them in extended reals.
std::vector<THandCase> HandCases() {
    const TMpfr sixtieth = TMpfr(1.0) / TMpfr(60.0);
    const TMpfr hourth = TMpfr(1.0) / TMpfr(3600.0);
    THandCase hour{HourStep, {}, [](int cx) { return cx / 3; }};
    THandCase minute{MinuteStep, {}, [](int cx) { return (2 * cx) / 3; }};
    THandCase second{MinuteStep, {}, [](int cx) { return (4 * cx) / 5; }};
    for (int t = 0; t < 24 * 3600; ++t) {
        const TMpfr partial = TMpfr(t / 60 % 60) * sixtieth + TMpfr(t / 3600);
        hour.Positions.push_back(mpfr_get_d((TMpfr(t % 60) * hourth + partial).F, MPFR_RNDN));
    }
    for (int t = 0; t < 3600; ++t) {
        minute.Positions.push_back(
            mpfr_get_d((TMpfr(t % 60) * sixtieth + TMpfr(t / 60)).F, MPFR_RNDN));
    }
    for (int s = 0; s < 60; ++s) {
        second.Positions.push_back(s);
    }
    return {hour, minute, second};
}

TEST(SoftExtended, EveryStepOfTheReadings) {
    const TSoftExtended sixtieth = TSoftExtended(1) / TSoftExtended(60);
    const TSoftExtended hourth = TSoftExtended(1) / TSoftExtended(3600);
    ASSERT_TRUE(Agree(sixtieth, TMpfr(1.0) / TMpfr(60.0)));
    ASSERT_TRUE(Agree(hourth, TMpfr(1.0) / TMpfr(3600.0)));
    int faults = 0;
    for (int h = 0; h < 24; ++h) {
        for (int n = 0; n < 60; ++n) {
            const TSoftExtended partial = TSoftExtended(n) * sixtieth + TSoftExtended(h);
            const TMpfr mPartial = TMpfr(n) * (TMpfr(1.0) / TMpfr(60.0)) + TMpfr(h);
            faults += Same(partial, mPartial) ? 0 : 1;
            for (int s = 0; s < 60; ++s) {
                const TSoftExtended sum = TSoftExtended(s) * hourth + partial;
                const TMpfr mSum = TMpfr(s) * (TMpfr(1.0) / TMpfr(3600.0)) + mPartial;
                faults += Same(sum, mSum) ? 0 : 1;
                faults += ToDouble(sum) == mpfr_get_d(mSum.F, MPFR_RNDN) ? 0 : 1;
                const TSoftExtended minute = TSoftExtended(s) * sixtieth + TSoftExtended(n);
                faults += Same(minute, TMpfr(s) * (TMpfr(1.0) / TMpfr(60.0)) + TMpfr(n)) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(faults, 0);
}

// Every angle of the face, in extended arithmetic as the face forms it,
// with the radii that its sine and cosine are multiplied by at the four
// sizes.
struct TFaceAngle {
    TSoftExtended Angle;
    TMpfr Exact;
    std::vector<int> Radii;
};

std::vector<TFaceAngle> FaceAngles() {
    std::vector<TFaceAngle> angles;
    const TSoftExtended twelfth = TSoftExtended(1) / TSoftExtended(12);
    const TMpfr mTwelfth = TMpfr(1.0) / TMpfr(12.0);
    std::vector<int> numeralRadii;
    for (const TSweepSize size : SweepSizes) {
        numeralRadii.push_back(size.Width / 2 - 20);
        numeralRadii.push_back(size.Height / 2 - 20);
    }
    for (int i = 1; i <= 12; ++i) {
        angles.push_back({TSoftExtended(i) * FullTurn * twelfth,
                          TMpfr(i) * TMpfr(FullTurn) * mTwelfth, numeralRadii});
    }
    for (const THandCase& hand : HandCases()) {
        std::vector<int> radii;
        for (const TSweepSize size : SweepSizes) {
            radii.push_back(hand.Length(size.Width / 2));
        }
        for (const double position : hand.Positions) {
            angles.push_back(
                {TSoftExtended(hand.Step) * position, TMpfr(hand.Step) * TMpfr(position), radii});
        }
    }
    return angles;
}

// Their sines and cosines, and the products with the radii, truncated.
TEST(SoftExtended, EveryAngleAndOffsetOfTheFace) {
    const std::vector<TFaceAngle> angles = FaceAngles();
    int faults = 0;
    for (const TFaceAngle& a : angles) {
        ASSERT_TRUE(Agree(a.Angle, a.Exact));
        const double angle = ToDouble(a.Angle);
        ASSERT_EQ(angle, mpfr_get_d(a.Exact.F, MPFR_RNDN));
        const TSoftExtended trig[2] = {Sin(TSoftExtended(angle)), Cos(TSoftExtended(angle))};
        const TMpfr mTrig[2] = {MpfrSin(TMpfr(angle)), MpfrCos(TMpfr(angle))};
        for (int f = 0; f < 2; ++f) {
            faults += Same(trig[f], mTrig[f]) ? 0 : 1;
            for (const int radius : a.Radii) {
                faults += Trunc(trig[f] * radius) == TruncOf(mTrig[f] * TMpfr(radius)) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(faults, 0) << "of " << angles.size() << " angles";
}

// Doubles with random significands and exponents within +-Spread.
class RandomDoubles {
public:
    explicit RandomDoubles(int Spread) : FSpread(Spread) {}
    double operator()() {
        const double m = std::ldexp(static_cast<double>(FBits() >> 11), -53) + 0.5;
        const int e = static_cast<int>(FBits() % (2 * FSpread + 1)) - FSpread;
        return (FBits() & 1) != 0 ? -std::ldexp(m, e) : std::ldexp(m, e);
    }
    // A value of all 64 significand bits: a product of two doubles.
    TSoftExtended Wide() { return TSoftExtended((*this)()) * (*this)(); }

private:
    // The same cases every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 FBits{20261218};
    int FSpread;
};

TEST(SoftExtended, RandomOperandsRoundAsMpfr) {
    RandomDoubles random(80);
    // Within 2^4 and 2^-4: scaled up to what Trunc and Round take, and
    // angles below 2^32.
    RandomDoubles near(4);
    int faults = 0;
    for (int i = 0; i < 200000; ++i) {
        const TSoftExtended a = random.Wide();
        // Close exponents cancel; far ones leave ties and sticky bits.
        const TSoftExtended b =
            i % 3 == 0 ? a * TSoftExtended(std::ldexp(1.0, -64 - i % 8)) + random.Wide()
                       : random.Wide();
        const TMpfr ma = TMpfr::Of(a);
        const TMpfr mb = TMpfr::Of(b);
        faults += Same(a * b, ma * mb) ? 0 : 1;
        faults += Same(a + b, ma + mb) ? 0 : 1;
        faults += Same(a - b, ma - mb) ? 0 : 1;
        faults += Same(a / b, ma / mb) ? 0 : 1;
        faults += ToDouble(a) == mpfr_get_d(ma.F, MPFR_RNDN) ? 0 : 1;
        const TSoftExtended small = a * TSoftExtended(std::ldexp(1.0, -1060));
        faults += ToDouble(small) == mpfr_get_d(TMpfr::Of(small).F, MPFR_RNDN) ? 0 : 1;
        const double denormal = std::ldexp(random(), -1040);
        faults += Same(TSoftExtended(denormal), TMpfr(denormal)) ? 0 : 1;
        const TSoftExtended x = TSoftExtended(near()) * TSoftExtended(std::int64_t{1} << (i % 40));
        faults += Trunc(x) == mpfr_get_sj(TMpfr::Of(x).F, MPFR_RNDZ) ? 0 : 1;
        TMpfr rounded;
        mpfr_round(rounded.F, TMpfr::Of(x).F);
        faults += Round(x) == mpfr_get_sj(rounded.F, MPFR_RNDN) ? 0 : 1;
        const TSoftExtended angle = TSoftExtended(near()) * TSoftExtended(1 << (i % 27));
        faults += Same(Sin(angle), MpfrSin(TMpfr::Of(angle))) ? 0 : 1;
        faults += Same(Cos(angle), MpfrCos(TMpfr::Of(angle))) ? 0 : 1;
    }
    EXPECT_EQ(faults, 0);
}

#if defined(__i386__) || defined(__x86_64__)
long double X87(const TSoftExtended& x) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(x.Significand()), x.Exponent() - 63);
    return x.Negative() ? -magnitude : magnitude;
}

// The x87 at 64-bit precision: the same readings and angles bit for bit;
// the C library's sines and cosines are within an ulp of the soft ones
// (which are MPFR's), and their products truncate to the same offsets.
TEST(SoftExtended, AsTheX87) {
    const long double sixtieth = 1.0L / 60;
    const long double hourth = 1.0L / 3600;
    int faults = 0;
    for (int t = 0; t < 24 * 3600; ++t) {
        const int h = t / 3600;
        const int n = t / 60 % 60;
        const int s = t % 60;
        const TSoftExtended sum = TSoftExtended(s) * (TSoftExtended(1) / TSoftExtended(3600)) +
                                  (TSoftExtended(n) * (TSoftExtended(1) / TSoftExtended(60)) + h);
        const long double x87 = s * hourth + (n * sixtieth + h);
        faults += X87(sum) == x87 && ToDouble(sum) == static_cast<double>(x87) ? 0 : 1;
    }
    int ulpApart = 0;
    for (const TFaceAngle& a : FaceAngles()) {
        const double angle = ToDouble(a.Angle);
        faults += X87(TSoftExtended(angle)) == static_cast<long double>(angle) ? 0 : 1;
        const TSoftExtended trig[2] = {Sin(TSoftExtended(angle)), Cos(TSoftExtended(angle))};
        const long double x87[2] = {std::sin(static_cast<long double>(angle)),
                                    std::cos(static_cast<long double>(angle))};
        for (int f = 0; f < 2; ++f) {
            if (X87(trig[f]) != x87[f]) {
                ++ulpApart;
                faults += std::nextafter(X87(trig[f]), x87[f]) == x87[f] ? 0 : 1;
            }
            for (const int radius : a.Radii) {
                faults += Trunc(trig[f] * radius) == static_cast<std::int64_t>(
                                                         x87[f] * static_cast<long double>(radius))
                              ? 0
                              : 1;
            }
        }
    }
    EXPECT_EQ(faults, 0);
    std::printf("x87 sines and cosines one ulp from MPFR's: %d\n", ulpApart);
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "extended_tests: the floating-point unit does not round to nearest\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
