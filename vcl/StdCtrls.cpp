/*
 * Sizes and paints a text label: its bounds follow the caption's measured text after loading and
 * after scaling, provided AutoSize is on and the parent is a form.
 */
#include "vcl/StdCtrls.h"

#include "vcl/ClassRegistry.h"
#include "vcl/Forms.h"
#include "vcl/PropertyValue.h"

void RegisterStdCtrls() { RegisterClass<TLabel>("TLabel"); }

void TLabel::AdjustBounds() {
    auto* form = dynamic_cast<TForm*>(Parent());
    if (!AutoSize || form == nullptr) {
        return;
    }
    const TSize size = form->MeasureText(Font, Caption);
    Width = size.cx;
    Height = size.cy;
}

void TLabel::Loaded() {
    TControl::Loaded();
    AdjustBounds();
}

void TLabel::ChangeScale(int M, int D) {
    TControl::ChangeScale(M, D);
    // During loading the measuring is left to Loaded, which calls AdjustBounds itself.
    if (!Loading()) {
        AdjustBounds();
    }
}

void TLabel::Paint(TCanvas& Canvas) {
    *Canvas.Font = Font;
    if (!Transparent) {
        Canvas.Brush->Color = Color;
        Canvas.Brush->Style = bsSolid;
        Canvas.FillRect(BoundsRect());
    }
    // Set in both cases, so that TextOut draws the glyphs without filling behind them.
    Canvas.Brush->Style = bsClear;
    Canvas.TextOut(Left, Top, Caption);
}

void TLabel::ReadProperty(const std::string& Name, const TPropertyValue& Value) {
    if (Name == "AutoSize") {
        AutoSize = Value.AsBoolean();
    } else if (Name == "Transparent") {
        Transparent = Value.AsBoolean();
    } else {
        TControl::ReadProperty(Name, Value);
    }
}
