#include "vcl/FloatingPoint.h"

#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the readings need a long double of at least 64 significant bits");

#if defined(__i386__) || defined(__x86_64__)

// long double is the x87 80-bit type, and the x87 control word decides both
// its precision and its rounding. Windows x64 starts threads at 53 bits, so
// the mode is set explicitly rather than taken from the platform's default.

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

void SetExtendedPrecision() {
    unsigned short word = GetX87ControlWord();
    word = static_cast<unsigned short>((word & ~(PrecisionMask | RoundingMask)) | Precision64 |
                                       RoundToNearest);
    SetX87ControlWord(word);
}

#elif defined(__aarch64__)

#include <cfenv>

// long double is IEEE binary128, computed in software by the compiler's
// run-time library. Its 113-bit significand is wider than the readings need
// and has no precision control, but those routines round as the FPCR
// register says, like the hardware's doubles. Linux starts a process
// rounding to nearest; the set-up checks that nothing changed it, and puts
// it back if something did.
void SetExtendedPrecision() {
    if (std::fegetround() != FE_TONEAREST) {
        std::fesetround(FE_TONEAREST);
    }
}

#else
// cppcheck-suppress preprocessorErrorDirective ; cppcheck tries every architecture
#error "no floating-point set-up for this architecture (see vcl/FloatingPoint.cpp)"
#endif
