#include "vcl/SoftExtended.h"

#include <algorithm>
#include <array>

// Sine and cosine in fixed point: the argument is brought within about pi/4
// of zero by subtracting k x pi/2 with pi/2 to 188 bits, and the Taylor
// series of the remainder r are summed to about 2^-88: some 24 bits below
// the 64 that are kept, so that a result rounds the wrong way about once in
// ten million arguments (and at none of the clock's, extended_tests shows).

namespace {

using soft_extended::TUInt128;

// pi/2 x 2^188, in three words: the top two (Q3.125 below) and the next.
constexpr TUInt128 HalfPiHigh{0x1921FB54442D1846u, 0x9898CC51701B839Au};
constexpr std::uint64_t HalfPiLow = 0x252049C1114CF98Eu;
// 2/pi x 2^64, for choosing k.
constexpr std::uint64_t TwoOverPi = 0xA2F9836E4E441529u;
// 1 in Q1.127, the format of the series.
constexpr TUInt128 One{std::uint64_t{1} << 63, 0};

// The high 128 bits of a 256-bit product, short by at most 3 in the last
// place.
constexpr TUInt128 MultiplyHigh(TUInt128 a, TUInt128 b) {
    const TUInt128 hh = soft_extended::Multiply(a.Hi, b.Hi);
    const TUInt128 hl = soft_extended::Multiply(a.Hi, b.Lo);
    const TUInt128 lh = soft_extended::Multiply(a.Lo, b.Hi);
    const std::uint64_t ll = soft_extended::Multiply(a.Lo, b.Lo).Hi;
    const TUInt128 middle = soft_extended::Add(soft_extended::Add({0, hl.Lo}, {0, lh.Lo}), {0, ll});
    return soft_extended::Add(soft_extended::Add(hh, {0, hl.Hi}),
                              soft_extended::Add({0, lh.Hi}, {0, middle.Hi}));
}

// The low 128 bits of k x a.
constexpr TUInt128 MultiplyLow(std::uint64_t k, TUInt128 a) {
    const TUInt128 low = soft_extended::Multiply(k, a.Lo);
    return {low.Hi + k * a.Hi, low.Lo};
}

// a / d for a small divisor (below 2^32), by 32-bit digits.
constexpr TUInt128 DivideSmall(TUInt128 a, std::uint64_t d) {
    const std::array<std::uint64_t, 4> digits{a.Hi >> 32, a.Hi & 0xFFFFFFFFu, a.Lo >> 32,
                                              a.Lo & 0xFFFFFFFFu};
    std::array<std::uint64_t, 4> quotient{};
    std::uint64_t remainder = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::uint64_t part = (remainder << 32) | digits[i];
        quotient[i] = part / d;
        remainder = part % d;
    }
    return {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
}

// Terms up to z^14 / 29!, below 2^-100 for z = r^2 < 0.65.
constexpr int Terms = 15;
// The first five in 128 bits; the rest, which z^5 scales down by 2^-20 and
// more, in 64 bits, in units of 2^-(64 + TailScale) small enough for the
// sixth coefficient.
constexpr int HeadTerms = 5;
constexpr int TailTerms = Terms - HeadTerms;

struct TSeries {
    std::array<TUInt128, HeadTerms> Head{}; // Q1.127
    std::array<std::uint64_t, TailTerms> Tail{};
    int TailScale = 0;
};

// 1/(2n+1)! (sine) or 1/(2n)! (cosine) for n = 0 to Terms - 1.
constexpr TSeries SeriesCoefficients(bool Sine, int TailScale) {
    TSeries c;
    c.TailScale = TailScale;
    TUInt128 term = One;
    std::uint64_t i = Sine ? 2 : 1;
    for (int n = 0; n < Terms; ++n) {
        if (n < HeadTerms) {
            c.Head[static_cast<std::size_t>(n)] = term;
        } else {
            bool sticky = false;
            c.Tail[static_cast<std::size_t>(n - HeadTerms)] =
                soft_extended::ShiftRight(term, 63 - TailScale, sticky).Lo;
        }
        term = DivideSmall(term, i * (i + 1));
        i += 2;
    }
    return c;
}

// 1/11! < 2^-25 and 1/10! < 2^-21.
constexpr TSeries SineSeries = SeriesCoefficients(true, 25);
constexpr TSeries CosineSeries = SeriesCoefficients(false, 21);

// c0 - z (c1 - z (c2 - ...)), with z = r^2 in Q0.128 below 1: every partial
// sum stays between 0 and the coefficient before it.
TUInt128 Series(const TSeries& c, TUInt128 z) {
    std::uint64_t tail = c.Tail[TailTerms - 1];
    for (std::size_t n = TailTerms - 1; n-- > 0;) {
        tail = c.Tail[n] - soft_extended::Multiply(z.Hi, tail).Hi;
    }
    TUInt128 sum = soft_extended::ShiftLeft({0, tail}, 63 - c.TailScale);
    for (std::size_t n = HeadTerms; n-- > 0;) {
        sum = soft_extended::Subtract(c.Head[n], MultiplyHigh(z, sum));
    }
    return sum;
}

// The remainder r = |x| - k pi/2: |r| = Magnitude x 2^-Scale with Magnitude's
// top bit set, and k.
struct TReduced {
    TUInt128 Magnitude;
    int Scale = 0;
    bool Negative = false;
    std::uint64_t Quadrant = 0;
};

// For 2^-32 <= |x| < 2^32, given x's significand and exponent.
TReduced Reduce(std::uint64_t Significand, int Exponent) {
    // k = round(|x| 2/pi), possibly one off next to a half, which leaves r
    // a little beyond pi/4, where the series still converge.
    std::uint64_t k = 0;
    if (Exponent >= -1) {
        bool sticky = false;
        const TUInt128 twice = soft_extended::ShiftRight(
            soft_extended::Multiply(Significand, TwoOverPi), 126 - Exponent, sticky);
        k = (twice.Lo + 1) >> 1;
    }
    // |x| and k pi/2 in units of 2^-124, modulo 2^128: their difference is
    // below 2 in magnitude, so the wrapped-off bits cancel.
    const TUInt128 x = soft_extended::ShiftLeft({0, Significand}, Exponent + 61);
    TUInt128 r = soft_extended::Subtract(x, MultiplyLow(k, HalfPiHigh));
    const bool negative = (r.Hi >> 63) != 0;
    if (negative) {
        r = soft_extended::Subtract({}, r);
    }
    // Scaled up as far as it goes, and the third word of pi/2 brought in to
    // fill the bits that opens.
    const int shift =
        soft_extended::IsZero(r) ? 64 : std::min(soft_extended::CountLeadingZeros(r) - 3, 64);
    const TUInt128 correction = soft_extended::Multiply(k, HalfPiLow);
    bool sticky = false;
    const TUInt128 scaledCorrection = soft_extended::ShiftRight(correction, 64 - shift, sticky);
    TUInt128 v = soft_extended::ShiftLeft(r, shift);
    bool vNegative = negative;
    if (negative) {
        v = soft_extended::Add(v, scaledCorrection);
    } else if (soft_extended::Less(v, scaledCorrection)) {
        v = soft_extended::Subtract(scaledCorrection, v);
        vNegative = true;
    } else {
        v = soft_extended::Subtract(v, scaledCorrection);
    }
    if (soft_extended::IsZero(v)) {
        v = {0, 1}; // closer to a multiple of pi/2 than any 64-bit value comes
    }
    const int zeros = soft_extended::CountLeadingZeros(v);
    return {soft_extended::ShiftLeft(v, zeros), 124 + shift + zeros, vNegative, k};
}

// sin r or cos r of the reduced argument.
TSoftExtended SeriesOf(const TReduced& r, bool Sine) {
    // |r| = m 2^(128 - Scale) with m = Magnitude / 2^128 in [1/2, 1); r^2
    // in Q0.128 is then m^2 2^128 shifted right by 2 (Scale - 128).
    const int halfShift = r.Scale - 128;
    TUInt128 z{};
    if (halfShift < 64) {
        bool sticky = false;
        z = soft_extended::ShiftRight(MultiplyHigh(r.Magnitude, r.Magnitude), 2 * halfShift,
                                      sticky);
    }
    // Neither is ever exact, so the sticky bit is set: no false ties.
    if (Sine) {
        return TSoftExtended::Rounded(r.Negative, 128 - r.Scale,
                                      MultiplyHigh(r.Magnitude, Series(SineSeries, z)), true);
    }
    return TSoftExtended::Rounded(false, 0, Series(CosineSeries, z), true);
}

// The integral part, toward zero.
TSoftExtended IntegralPart(TSoftExtended x) {
    if (x.Significand() == 0 || x.Exponent() >= 63) {
        return x;
    }
    if (x.Exponent() < 0) {
        return 0;
    }
    const std::uint64_t mask = ~std::uint64_t{0} << (63 - x.Exponent());
    return TSoftExtended::Rounded(x.Negative(), x.Exponent(), {x.Significand() & mask, 0}, false);
}

// No angle of the clock's comes near 2^32. Beyond it, the argument is
// brought down by whole turns in extended arithmetic, whose rounding limits
// the accuracy there.
TSoftExtended BelowTwoToThe32(TSoftExtended x) {
    const TSoftExtended twoPi = TSoftExtended::Rounded(false, 5, HalfPiHigh, true);
    while (x.IsFinite() && x.Exponent() >= 32) {
        x = x - IntegralPart(x / twoPi) * twoPi;
    }
    return x;
}

// sin x = sin r, cos r, -sin r, -cos r and cos x = cos r, -sin r, -cos r,
// sin r for k = 0, 1, 2, 3 (mod 4); and sin(-x) = -sin x.
TSoftExtended SineOrCosine(TSoftExtended x, bool Sine) {
    x = BelowTwoToThe32(x);
    if (!x.IsFinite()) {
        return x;
    }
    if (x.Significand() == 0 || x.Exponent() < -32) {
        // sin x = x (1 - x^2/6 ...) and cos x = 1 - x^2/2 ...: below 2^-32
        // the corrections lie under half an ulp.
        return Sine ? x : TSoftExtended(1);
    }
    const TReduced r = Reduce(x.Significand(), x.Exponent());
    const std::uint64_t quarter = (r.Quadrant + (Sine ? 0 : 1)) & 3;
    const TSoftExtended value = SeriesOf(r, quarter == 0 || quarter == 2);
    const bool negative = (quarter >= 2) != (Sine && x.Negative());
    return negative ? -value : value;
}

} // namespace

TSoftExtended TSoftExtended::Sin() const { return SineOrCosine(*this, true); }
TSoftExtended TSoftExtended::Cos() const { return SineOrCosine(*this, false); }
