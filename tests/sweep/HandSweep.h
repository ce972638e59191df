#pragma once

// The face at every second of the day, at the client sizes that the window
// takes at 96, 120, 144 and 192 dpi: the three hand ends through the
// readings and HandEnd, and the numerals' places, as the clock computes
// them on the null backend. The same lines must come out on every
// architecture; HandSweep.txt holds those of the x86-64 build.

#include <string>
#include <vector>

#include "platform/null/NullPlatform.h"

struct TSweepSize {
    int Width = 0;
    int Height = 0;
};

// 138 x 136 scaled by the measured text height of the form's font (13, 16,
// 20 and 25 pixels) over 13.
inline constexpr TSweepSize SweepSizes[] = {{138, 136}, {170, 167}, {212, 209}, {265, 262}};

// Per size: one line of the twelve numerals' origins, then one line per
// hour with a digest of each hand's 3600 end points. With Full, one line
// per second and size instead, with every end point.
std::vector<std::string> HandSweep(platform::null::NullPlatform& Null, bool Full);
