#include "vcl/FloatingPoint.h"

#include <cfenv>

#if defined(__i386__) || defined(__x86_64__)

// The extended type is the x87's, and the x87 control word decides both its
// precision and its rounding. Windows x64 starts threads at 53 bits, so the
// mode is set explicitly rather than taken from the platform's default.

namespace {
constexpr unsigned short PrecisionMask = 0x0300;
constexpr unsigned short Precision64 = 0x0300;
constexpr unsigned short RoundingMask = 0x0C00;
constexpr unsigned short RoundToNearest = 0x0000;
} // namespace

unsigned short GetX87ControlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

bool SetExtendedPrecision() {
    // Also the rounding of the SSE unit's doubles, on x86-64.
    const bool nearest = std::fesetround(FE_TONEAREST) == 0;
    unsigned short word = GetX87ControlWord();
    word = static_cast<unsigned short>((word & ~(PrecisionMask | RoundingMask)) | Precision64 |
                                       RoundToNearest);
    SetX87ControlWord(word);
    return nearest &&
           (GetX87ControlWord() & (PrecisionMask | RoundingMask)) == (Precision64 | RoundToNearest);
}

#else

// The extended type computes in integers and needs no mode. The doubles
// round to nearest, as a process starts on Linux; the set-up puts that back
// if something changed it, and checks that it holds.
bool SetExtendedPrecision() {
    if (std::fegetround() != FE_TONEAREST) {
        std::fesetround(FE_TONEAREST);
    }
    return std::fegetround() == FE_TONEAREST;
}

#endif
