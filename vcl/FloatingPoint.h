#pragma once

// The x87 unit in the mode the readings rely on: 64-bit significands,
// rounding to nearest. Windows x64 starts threads at 53 bits, so the mode is
// set explicitly rather than taken from the platform's default.
void SetExtendedPrecision();

// The x87 control word as it stands, and a way to put it back, for the
// tests.
unsigned short GetX87ControlWord();
void SetX87ControlWord(unsigned short word);

// The control word that Windows x64 gives a new thread: 53-bit significands,
// rounding to nearest, every exception masked.
constexpr unsigned short WindowsStartControlWord = 0x027F;
