#pragma once

#include "vcl/Extended.h"

// The hand readings: each takes its own samples of the local clock when it
// is called, the larger unit first, and keeps nothing.

// One field of the present local time by its one-letter pattern ("h", "n"
// or "s"), as an extended real: the time is read, formatted, then parsed.
Extended ClockSample(const char* Pattern);

// Hours of the day, 0 to just under 24: samples "h", "n", "s".
double HourPosition();
// Minutes of the hour, 0 to just under 60: samples "n", "s".
double MinutePosition();
// Whole seconds, 0 to 59: sample "s".
double SecondPosition();
