#pragma once

// One tick's drawing of the whole face: the dial, the twelve numerals, then
// the hour, minute and second hands, each reading taken just before its hand
// is drawn.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// One revolution of the dial. Not 2 pi: every angle falls a little short of
// its true division, the more the further round it is, and no angle is ever
// reduced to one turn.
inline constexpr double FullTurn = 6.28;
// The doubles nearest to FullTurn / 12 and FullTurn / 60.
inline constexpr double HourStep = 0.5233333333333333;
inline constexpr double MinuteStep = 0.10466666666666667;

struct TFacePoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TFacePoint&) const = default;
};

// The top-left corner of numeral I's text (1 to 12).
TFacePoint NumeralOrigin(int I, int CenterX, int CenterY);
// The end of a hand of length L at the reading Position times Step.
TFacePoint HandEnd(double Step, double Position, int Length, int CenterX, int CenterY);

// Draws onto Canvas; Window gives the client size, read anew each tick.
void DrawClockFace(TCanvas& Canvas, const TControl& Window, int CenterX, int CenterY);
