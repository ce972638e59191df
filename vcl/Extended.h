#pragma once

// The extended real of the readings and the face: a 64-bit significand,
// every operation rounded to nearest with ties to even. Where the CPU has
// an x87 it is the x87's 80-bit type (start-up sets its precision and
// rounding, vcl/FloatingPoint.h); everywhere else it is TSoftExtended, which
// rounds the same in integer arithmetic. Either way the operations are
// those of a number: from an integer or a double, *, /, +, -, and the
// routines below.

#include <cmath>
#include <cstdint>

#include "vcl/SoftExtended.h"

// CLOCK_SOFT_EXTENDED takes the integer arithmetic on x86 too, to test it
// natively against the x87 builds.
#if (defined(__i386__) || defined(__x86_64__)) && !defined(CLOCK_SOFT_EXTENDED)
#define CLOCK_X87_EXTENDED 1

using Extended = long double;

inline Extended Sin(Extended x) { return std::sin(x); }
inline Extended Cos(Extended x) { return std::cos(x); }
// Rounded to nearest, ties to even.
inline double ToDouble(Extended x) { return static_cast<double>(x); }
// Toward zero.
inline std::int64_t Trunc(Extended x) { return static_cast<std::int64_t>(x); }
// To nearest, halves away from zero.
inline std::int64_t Round(Extended x) { return std::llround(x); }
inline bool IsFinite(Extended x) { return std::isfinite(x); }

#else

using Extended = TSoftExtended;

#endif
