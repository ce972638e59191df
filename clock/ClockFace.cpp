#include "clock/ClockFace.h"

#include <array>

#include "clock/ClockReadings.h"
#include "vcl/Extended.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int DialInset = 6;
constexpr int NumeralInset = 20;
constexpr Extended OneTwelfth = Extended(1) / Extended(12);

// Real products are extended; each angle is stored as a double before its
// sine or cosine is taken; offsets truncate toward zero.
int Offset(Extended Trig, int Radius) { return static_cast<int>(Trunc(Trig * Radius)); }

// cppcheck-suppress constParameter ; the pen it changes is the canvas's own
void SetPen(TCanvas& Canvas, TColor Color, int Width) {
    Canvas.Pen->Color = Color;
    Canvas.Pen->Width = Width;
    Canvas.Pen->Style = psSolid;
}

void DrawHand(TCanvas& Canvas, double Step, double Position, TColor Color, int Width, int Length,
              int CenterX, int CenterY) {
    const TFacePoint end = HandEnd(Step, Position, Length, CenterX, CenterY);
    SetPen(Canvas, Color, Width);
    Canvas.MoveTo(CenterX, CenterY);
    Canvas.LineTo(end.X, end.Y);
}

} // namespace

namespace {

struct TNumeralTrig {
    Extended Sin = 0;
    Extended Cos = 0;
};

// The sine and cosine of numeral I's angle, I × 6.28 × (1/12) stored as a
// double. They depend on I alone, so each is taken once, not every tick.
const TNumeralTrig& NumeralTrig(int I) {
    static const std::array<TNumeralTrig, 12> table = [] {
        std::array<TNumeralTrig, 12> trig;
        for (int i = 1; i <= 12; ++i) {
            const double angle = ToDouble(Extended(i) * FullTurn * OneTwelfth);
            trig[i - 1] = {Sin(angle), Cos(angle)};
        }
        return trig;
    }();
    return table[I - 1];
}

} // namespace

TFacePoint NumeralOrigin(int I, int CenterX, int CenterY) {
    const TNumeralTrig& trig = NumeralTrig(I);
    const int shift = I <= 9 ? 4 : 8;
    const int x = Offset(trig.Sin, CenterX - NumeralInset) + CenterX - shift;
    const int y = CenterY - 4 - Offset(trig.Cos, CenterY - NumeralInset);
    return {x, y};
}

// The vertical offset is taken before the horizontal one.
TFacePoint HandEnd(double Step, double Position, int Length, int CenterX, int CenterY) {
    const double angle = ToDouble(Extended(Step) * Position);
    const int y = CenterY - Offset(Cos(angle), Length);
    const int x = CenterX + Offset(Sin(angle), Length);
    return {x, y};
}

void DrawClockFace(TCanvas& Canvas, const TControl& Window, int CenterX, int CenterY) {
    SetPen(Canvas, clGray, 3);
    const int width = Window.ClientWidth();
    const int height = Window.ClientHeight();
    Canvas.Ellipse(DialInset, DialInset, width - DialInset, height - DialInset);
    for (int i = 1; i <= 12; ++i) {
        const TFacePoint origin = NumeralOrigin(i, CenterX, CenterY);
        Canvas.TextOut(origin.X, origin.Y, IntToStr(i));
    }
    DrawHand(Canvas, HourStep, HourPosition(), clBlue, 3, CenterX / 3, CenterX, CenterY);
    DrawHand(Canvas, MinuteStep, MinutePosition(), clRed, 3, (2 * CenterX) / 3, CenterX, CenterY);
    DrawHand(Canvas, MinuteStep, SecondPosition(), clGreen, 1, (4 * CenterX) / 5, CenterX, CenterY);
}
