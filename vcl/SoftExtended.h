#pragma once

// An extended real computed with integers alone: a 64-bit significand with
// an exponent and a sign, every result rounded to nearest with ties to even,
// as the x87 rounds at 64-bit precision. It is the extended type wherever the
// CPU has no x87 (vcl/Extended.h), and its results depend on no mode of the
// machine's floating-point unit.
//
// Its range is the x87's: a result beyond 2^16384 saturates, so that
// IsFinite tells an overflow, and one below 2^-16382 becomes zero, where the
// x87 would keep a denormal. There is no NaN.

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace soft_extended {

// 128 bits as two halves, since 32-bit targets have no 128-bit integer.
struct TUInt128 {
    std::uint64_t Hi = 0;
    std::uint64_t Lo = 0;
};

constexpr TUInt128 Multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    __extension__ using Wide = unsigned __int128;
    const Wide p = static_cast<Wide>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    const std::uint64_t a0 = a & 0xFFFFFFFFu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t cross1 = a0 * b1;
    const std::uint64_t cross2 = a1 * b0;
    const std::uint64_t middle = (low >> 32) + (cross1 & 0xFFFFFFFFu) + (cross2 & 0xFFFFFFFFu);
    return {a1 * b1 + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
            (middle << 32) | (low & 0xFFFFFFFFu)};
#endif
}

constexpr TUInt128 Add(TUInt128 a, TUInt128 b) {
    const std::uint64_t lo = a.Lo + b.Lo;
    return {a.Hi + b.Hi + (lo < a.Lo ? 1u : 0u), lo};
}

constexpr TUInt128 Subtract(TUInt128 a, TUInt128 b) {
    return {a.Hi - b.Hi - (a.Lo < b.Lo ? 1u : 0u), a.Lo - b.Lo};
}

constexpr bool Less(TUInt128 a, TUInt128 b) { return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo); }

constexpr bool IsZero(TUInt128 a) { return (a.Hi | a.Lo) == 0; }

constexpr int CountLeadingZeros(TUInt128 a) {
    return a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
}

// Shift by any count from 0.
constexpr TUInt128 ShiftLeft(TUInt128 a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        return {};
    }
    if (n >= 64) {
        return {a.Lo << (n - 64), 0};
    }
    return {(a.Hi << n) | (a.Lo >> (64 - n)), a.Lo << n};
}

// Shift by any count; Sticky collects whether a set bit fell out.
constexpr TUInt128 ShiftRight(TUInt128 a, int n, bool& Sticky) {
    if (n == 0) {
        return a;
    }
    if (n >= 128) {
        Sticky = Sticky || !IsZero(a);
        return {};
    }
    if (n >= 64) {
        const int k = n - 64;
        Sticky = Sticky || a.Lo != 0 || (k != 0 && (a.Hi << (64 - k)) != 0);
        return {0, k == 0 ? a.Hi : a.Hi >> k};
    }
    Sticky = Sticky || (a.Lo << (64 - n)) != 0;
    return {a.Hi >> n, (a.Lo >> n) | (a.Hi << (64 - n))};
}

} // namespace soft_extended

class TSoftExtended {
public:
    constexpr TSoftExtended() = default;

    // Implicit, as the x87 type converts: the two mix with integers and
    // doubles alike.
    template <std::integral T>
    // cppcheck-suppress noExplicitConstructor
    constexpr TSoftExtended(T Value) { // NOLINT(google-explicit-constructor)
        if constexpr (std::is_signed_v<T>) {
            FNegative = Value < 0;
        }
        // Through the unsigned type, so that the most negative value negates.
        auto magnitude = static_cast<std::uint64_t>(Value);
        if (FNegative) {
            magnitude = 0 - magnitude;
        }
        if (magnitude != 0) {
            const int zeros = std::countl_zero(magnitude);
            FSignificand = magnitude << zeros;
            FExponent = 63 - zeros;
        }
    }

    // Exact. Infinities saturate; NaNs are not taken.
    // cppcheck-suppress noExplicitConstructor
    constexpr TSoftExtended(double Value) { // NOLINT(google-explicit-constructor)
        const auto bits = std::bit_cast<std::uint64_t>(Value);
        FNegative = (bits >> 63) != 0;
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (biased == 0x7FF) {
            FSignificand = TopBit;
            FExponent = Saturated;
        } else if (biased != 0) {
            FSignificand = TopBit | (fraction << 11);
            FExponent = biased - 1023;
        } else if (fraction != 0) {
            const int zeros = std::countl_zero(fraction);
            FSignificand = fraction << zeros;
            FExponent = -1074 + 63 - zeros;
        }
    }

    friend constexpr TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
        const bool negative = a.FNegative != b.FNegative;
        if (a.FSignificand == 0 || b.FSignificand == 0) {
            return Zero(negative);
        }
        return Rounded(negative, a.FExponent + b.FExponent + 1,
                       soft_extended::Multiply(a.FSignificand, b.FSignificand), false);
    }

    friend constexpr TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
        const bool negative = a.FNegative != b.FNegative;
        if (a.FSignificand == 0) {
            return Zero(negative);
        }
        if (b.FSignificand == 0) {
            TSoftExtended infinite = Zero(negative);
            infinite.FSignificand = TopBit;
            infinite.FExponent = Saturated;
            return infinite;
        }
        // 66 quotient bits, one at a time: enough for the rounding bit, and
        // division is rare (constants, parsing).
        soft_extended::TUInt128 remainder{0, a.FSignificand};
        const soft_extended::TUInt128 divisor{0, b.FSignificand};
        soft_extended::TUInt128 quotientBits{};
        for (int i = 0; i < 66; ++i) {
            const bool bit = !soft_extended::Less(remainder, divisor);
            if (bit) {
                remainder = soft_extended::Subtract(remainder, divisor);
            }
            quotientBits = soft_extended::ShiftLeft(quotientBits, 1);
            quotientBits.Lo |= bit ? 1u : 0u;
            remainder = soft_extended::ShiftLeft(remainder, 1);
        }
        // quotientBits = a/b x 2^65, between 2^64 and 2^66.
        return Rounded(negative, a.FExponent - b.FExponent,
                       soft_extended::ShiftLeft(quotientBits, 62),
                       !soft_extended::IsZero(remainder));
    }

    friend constexpr TSoftExtended operator+(TSoftExtended a, TSoftExtended b) {
        if (b.FSignificand == 0) {
            return a.FSignificand == 0 ? Zero(a.FNegative && b.FNegative) : a;
        }
        if (a.FSignificand == 0) {
            return b;
        }
        if (a.FExponent < b.FExponent ||
            (a.FExponent == b.FExponent && a.FSignificand < b.FSignificand)) {
            const TSoftExtended larger = b;
            b = a;
            a = larger;
        }
        // The larger at bits 126 to 63, a bit of room for the carry; the
        // smaller aligned below it, what falls out kept as a sticky bit.
        const soft_extended::TUInt128 large{a.FSignificand >> 1, a.FSignificand << 63};
        bool sticky = false;
        const soft_extended::TUInt128 small = soft_extended::ShiftRight(
            {b.FSignificand >> 1, b.FSignificand << 63}, a.FExponent - b.FExponent, sticky);
        if (a.FNegative == b.FNegative) {
            return Rounded(a.FNegative, a.FExponent + 1, soft_extended::Add(large, small), sticky);
        }
        // A lost part of the smaller makes the difference a little less than
        // large - small: one unit less, with the sticky bit standing for the
        // rest.
        soft_extended::TUInt128 difference = soft_extended::Subtract(large, small);
        if (sticky) {
            difference = soft_extended::Subtract(difference, {0, 1});
        }
        if (soft_extended::IsZero(difference) && !sticky) {
            return Zero(false);
        }
        return Rounded(a.FNegative, a.FExponent + 1, difference, sticky);
    }

    friend constexpr TSoftExtended operator-(TSoftExtended a, TSoftExtended b) { return a + -b; }

    constexpr TSoftExtended operator-() const {
        TSoftExtended negated = *this;
        negated.FNegative = !FNegative;
        return negated;
    }

    friend constexpr bool operator==(TSoftExtended a, TSoftExtended b) {
        if (a.FSignificand == 0 || b.FSignificand == 0) {
            return a.FSignificand == b.FSignificand;
        }
        return a.FNegative == b.FNegative && a.FExponent == b.FExponent &&
               a.FSignificand == b.FSignificand;
    }

    // Rounded to nearest, ties to even; beyond the double's range, infinite,
    // and below it, a denormal or zero.
    constexpr double ToDouble() const {
        const std::uint64_t sign = FNegative ? std::uint64_t{1} << 63 : 0;
        if (FSignificand == 0) {
            return std::bit_cast<double>(sign);
        }
        // Denormals keep fewer bits: from 2^-1074 up.
        const int dropped = FExponent >= -1022 ? 11 : 11 + (-1022 - FExponent);
        std::uint64_t kept = RoundedShift(FSignificand, dropped);
        int exponent = FExponent;
        if (dropped == 11 && kept == (std::uint64_t{1} << 53)) {
            kept >>= 1;
            ++exponent;
        }
        if (exponent > 1023) {
            return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
        }
        if (dropped > 11) {
            // A denormal that rounded up to the smallest normal carries into
            // the exponent field by itself.
            return std::bit_cast<double>(sign | kept);
        }
        const auto biased = static_cast<std::uint64_t>(std::int64_t{exponent} + 1023);
        return std::bit_cast<double>(sign | (biased << 52) |
                                     (kept & ((std::uint64_t{1} << 52) - 1)));
    }

    // Toward zero. The value must fit in 64 bits.
    constexpr std::int64_t Trunc() const {
        if (FSignificand == 0 || FExponent < 0) {
            return 0;
        }
        const std::uint64_t magnitude =
            FExponent >= 63 ? FSignificand : FSignificand >> (63 - FExponent);
        return static_cast<std::int64_t>(FNegative ? 0 - magnitude : magnitude);
    }

    // To nearest, halves away from zero. The value must fit in 64 bits.
    constexpr std::int64_t Round() const {
        if (FSignificand == 0 || FExponent < -1) {
            return 0;
        }
        std::uint64_t magnitude = 0;
        if (FExponent >= 63) {
            magnitude = FSignificand;
        } else {
            const int shift = 63 - FExponent;
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            magnitude = shift == 64 ? 1
                                    : (FSignificand >> shift) +
                                          ((FSignificand & ((half << 1) - 1)) >= half ? 1 : 0);
        }
        return static_cast<std::int64_t>(FNegative ? 0 - magnitude : magnitude);
    }

    constexpr bool IsFinite() const { return FExponent <= MaxExponent; }

    // Sine and cosine of the value in radians, accurate far below the last
    // bit for |x| < 2^32 (vcl/SoftExtended.cpp).
    TSoftExtended Sin() const;
    TSoftExtended Cos() const;

    // The parts, for the tests: value = Significand x 2^(Exponent - 63).
    constexpr std::uint64_t Significand() const { return FSignificand; }
    constexpr int Exponent() const { return FExponent; }
    constexpr bool Negative() const { return FNegative; }

    // From 128 bits with the binary point after bit 127 - Exponent, that
    // is, value = Bits x 2^(Exponent - 127); Sticky tells that nonzero bits
    // lie below them. Bits must not be zero.
    static constexpr TSoftExtended Rounded(bool Negative, int Exponent,
                                           soft_extended::TUInt128 Bits, bool Sticky) {
        const int zeros = soft_extended::CountLeadingZeros(Bits);
        Bits = soft_extended::ShiftLeft(Bits, zeros);
        Exponent -= zeros;
        constexpr std::uint64_t half = TopBit;
        std::uint64_t significand = Bits.Hi;
        if (Bits.Lo > half || (Bits.Lo == half && (Sticky || (significand & 1) != 0))) {
            if (significand == ~std::uint64_t{0}) {
                significand = TopBit;
                ++Exponent;
            } else {
                ++significand;
            }
        }
        TSoftExtended result = Zero(Negative);
        if (Exponent < MinExponent) {
            return result;
        }
        result.FSignificand = significand;
        result.FExponent = Exponent > MaxExponent ? Saturated : Exponent;
        return result;
    }

private:
    static constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
    static constexpr int MaxExponent = 16383;
    static constexpr int MinExponent = -16382;
    // Above every finite exponent, and far from overflowing an int when
    // exponents add up.
    static constexpr int Saturated = 1 << 20;

    static constexpr TSoftExtended Zero(bool Negative) {
        TSoftExtended zero;
        zero.FNegative = Negative;
        return zero;
    }

    // Significand >> Shift (1 to 64), rounded to nearest, ties to even.
    static constexpr std::uint64_t RoundedShift(std::uint64_t Significand, int Shift) {
        if (Shift > 64) {
            return 0;
        }
        const std::uint64_t kept = Shift == 64 ? 0 : Significand >> Shift;
        const std::uint64_t rest =
            Shift == 64 ? Significand : Significand & ((std::uint64_t{1} << Shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (Shift - 1);
        return kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0);
    }

    std::uint64_t FSignificand = 0; // the top bit set, or zero for zero
    int FExponent = 0;
    bool FNegative = false;
};

inline TSoftExtended Sin(TSoftExtended x) { return x.Sin(); }
inline TSoftExtended Cos(TSoftExtended x) { return x.Cos(); }
constexpr double ToDouble(TSoftExtended x) { return x.ToDouble(); }
constexpr std::int64_t Trunc(TSoftExtended x) { return x.Trunc(); }
constexpr std::int64_t Round(TSoftExtended x) { return x.Round(); }
constexpr bool IsFinite(TSoftExtended x) { return x.IsFinite(); }
