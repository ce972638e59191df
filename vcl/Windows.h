#pragma once

// The few Windows helpers whose arithmetic the layout depends on.

// (a x b) / c with a 64-bit product, rounded to nearest with halves away
// from zero; -1 when c is 0 or the result does not fit, as Windows does.
int MulDiv(int a, int b, int c);
