#pragma once

// The floating-point mode that the program starts in: rounding to nearest,
// and on the x87 a 64-bit significand, which the extended type of
// vcl/Extended.h is there. Returns whether the machine took it.
[[nodiscard]] bool SetExtendedPrecision();

#if defined(__i386__) || defined(__x86_64__)
// The x87 control word as it stands, and a way to put it back, for the
// tests.
unsigned short GetX87ControlWord();
void SetX87ControlWord(unsigned short word);

// The control word that Windows x64 gives a new thread: 53-bit significands,
// rounding to nearest, every exception masked.
constexpr unsigned short WindowsStartControlWord = 0x027F;
#endif
