#include "vcl/SysUtils.h"

#include <cstdint>
#include <limits>

namespace {

struct TDecimal {
    std::uint64_t Significand = 0;
    int Exponent = 0;      // value = Significand x 10^Exponent
    int DroppedDigits = 0; // digits beyond what the significand holds
    bool Negative = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view text, std::size_t& i) {
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
}

// Appends the digits at i; returns how many there were.
int ReadDigits(std::string_view text, std::size_t& i, TDecimal& d, bool fraction) {
    int count = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++count) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (d.Significand <= (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
            d.Significand = d.Significand * 10 + digit;
            d.Exponent -= fraction ? 1 : 0;
        } else {
            d.DroppedDigits += fraction ? 0 : 1;
        }
    }
    return count;
}

bool ReadExponent(std::string_view text, std::size_t& i, int& exponent) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) {
        return true;
    }
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    int value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value < 100000 ? value * 10 + (text[i] - '0') : value;
    }
    exponent = negative ? -value : value;
    return true;
}

bool ParseDecimal(std::string_view text, TDecimal& d) {
    std::size_t i = 0;
    SkipSpaces(text, i);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        d.Negative = text[i++] == '-';
    }
    int digits = ReadDigits(text, i, d, false);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += ReadDigits(text, i, d, true);
    }
    int exponent = 0;
    if (digits == 0 || !ReadExponent(text, i, exponent)) {
        return false;
    }
    d.Exponent += exponent + d.DroppedDigits;
    SkipSpaces(text, i);
    return i == text.size();
}

// By squaring: exact up to 10^27, whose odd part 5^27 still fits a 64-bit
// significand, and beyond the range of an extended real for k of 8192 and
// more.
Extended PowerOfTen(int k) {
    Extended p = 1;
    Extended square = 10;
    for (; k > 0; k >>= 1) {
        if ((k & 1) != 0) {
            p = p * square;
        }
        square = square * square;
    }
    return p;
}

// A significand below 2^64 and a power of ten up to 10^27 are both exact
// extended reals, so one multiplication or division rounds once, to nearest.
Extended Scale(const TDecimal& d) {
    const Extended m = d.Significand;
    const int e = d.Exponent;
    if (d.Significand == 0) {
        return 0;
    }
    return e >= 0 ? m * PowerOfTen(e) : m / PowerOfTen(-e);
}

} // namespace

std::string IntToStr(long long value) { return std::to_string(value); }

Extended StrToFloat(std::string_view text) {
    TDecimal d;
    const bool valid = ParseDecimal(text, d);
    const Extended value = valid ? Scale(d) : 0;
    if (!valid || !IsFinite(value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return d.Negative ? -value : value;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    const TDecodedTime t = DecodeTime(value);
    if (pattern == "h") {
        return IntToStr(t.Hour);
    }
    if (pattern == "n") {
        return IntToStr(t.Minute);
    }
    if (pattern == "s") {
        return IntToStr(t.Second);
    }
    throw EConvertError("Unsupported date-time format pattern '" + std::string(pattern) +
                        R"(': only "h", "n" and "s" are known)");
}
