#include "vcl/FloatingPoint.h"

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
