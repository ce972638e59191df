/*
 * Turns pen, brush and font settings into platform descriptions and draws with them through a
 * device context. Drawing and measuring calls go through RequiredState, which obtains a context if
 * none is held and then selects just the tools that the operation names. The canvas remembers what
 * it last selected, so an unchanged tool costs no platform call, and SetHandle clears that memory.
 * Fonts can also be filled property by property from a form resource.
 */
#include "vcl/Graphics.h"

#include <array>
#include <optional>

#include "vcl/PropertyValue.h"
#include "vcl/SysUtils.h"
#include "vcl/Windows.h"

platform::PenDesc TPen::Desc() const { return {Color, Width, platform::PenStyle::Solid}; }

platform::BrushDesc TBrush::Desc() const {
    return {Color, Style == bsSolid ? platform::BrushStyle::Solid : platform::BrushStyle::Clear};
}

// A negative Height is converted to points: -11 at 96 pixels per inch gives 8. Zero or a positive
// Height is returned as it stands, without conversion.
int TFont::Size() const { return Height < 0 ? -MulDiv(Height, 72, PixelsPerInch) : Height; }

// Stores the negative form that Size() converts back: 12 points at 96 pixels per inch become a
// Height of -16.
void TFont::SetSize(int Points) { Height = -MulDiv(Points, PixelsPerInch, 72); }

platform::FontDesc TFont::Desc() const {
    return {Name,
            Height,
            (Style & fsBold) != 0,
            (Style & fsItalic) != 0,
            (Style & fsUnderline) != 0,
            (Style & fsStrikeOut) != 0,
            Charset};
}

namespace {

// Desc() == Font.Desc(), without the copy of the name that building the
// description costs: a tick asks 24 times.
bool Describes(const platform::FontDesc& Desc, const TFont& Font) {
    // Must compare every field that TFont::Desc fills in, or a change to the omitted one would
    // leave the old font selected. The colour is not part of the description; SelectFont tracks it
    // separately.
    return Desc.Height == Font.Height && Desc.Bold == ((Font.Style & fsBold) != 0) &&
           Desc.Italic == ((Font.Style & fsItalic) != 0) &&
           Desc.Underline == ((Font.Style & fsUnderline) != 0) &&
           Desc.StrikeOut == ((Font.Style & fsStrikeOut) != 0) && Desc.Charset == Font.Charset &&
           Desc.Name == Font.Name;
}

constexpr std::array<TIdentMapEntry<TFontStyle>, 4> kFontStyles{{
    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},
    {"fsStrikeOut", fsStrikeOut},
}};

constexpr std::array<TIdentMapEntry<int>, 3> kCharsets{{
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
}};

// Combines the named styles as bits: fsBold with fsUnderline gives 1 | 4 = 5. An empty set gives
// 0, and a repeated name changes nothing.
TFontStyles ReadFontStyles(const TPropertyValue& Value) {
    TFontStyles styles = 0;
    for (const std::string& element : Value.AsSet()) {
        const std::optional<TFontStyle> style = IdentToValue(element, kFontStyles);
        if (!style) {
            throw EReadError("Invalid font style " + element);
        }
        styles |= *style;
    }
    return styles;
}

// A number is taken without a look at kCharsets; an identifier must be listed there.
int ReadCharset(const TPropertyValue& Value) {
    if (Value.IsInteger()) {
        return static_cast<int>(Value.AsInteger());
    }
    const std::string& ident = Value.AsIdent();
    const std::optional<int> charset = IdentToValue(ident, kCharsets);
    if (!charset) {
        throw EReadError("Invalid charset " + ident);
    }
    return *charset;
}

} // namespace

void TFont::ReadProperty(const std::string& Property, const TPropertyValue& Value) {
    if (Property == "Height") {
        Height = static_cast<int>(Value.AsInteger());
    } else if (Property == "Size") {
        // Size writes Height through the PixelsPerInch held at this moment, so of a stored Height
        // and Size the one read later wins.
        SetSize(static_cast<int>(Value.AsInteger()));
    } else if (Property == "Name") {
        Name = Value.AsString();
    } else if (Property == "Style") {
        Style = ReadFontStyles(Value);
    } else if (Property == "Color") {
        Color = Value.AsColor();
    } else if (Property == "Charset") {
        Charset = ReadCharset(Value);
    } else {
        throw EReadError("Property Font." + Property + " does not exist");
    }
}

// --- TCanvas ---

platform::DeviceContext* TCanvas::Handle() {
    if (FHandle == nullptr) {
        CreateHandle();
    }
    return FHandle;
}

// The remembered selections describe the previous context. Without the resets, a tool equal to the
// last one would be skipped and never reach the new context. After a null Handle the next drawing
// call runs CreateHandle.
void TCanvas::SetHandle(platform::DeviceContext* Handle) {
    FHandle = Handle;
    FSelectedPen.reset();
    FSelectedBrush.reset();
    FSelectedFont.reset();
    FSelectedTextColor.reset();
}

// The context comes first because the Select methods use FHandle directly. A State of 0 obtains
// the context and selects nothing.
void TCanvas::RequiredState(unsigned State) {
    Handle();
    if ((State & csPen) != 0) {
        SelectPen();
    }
    if ((State & csBrush) != 0) {
        SelectBrush();
    }
    if ((State & csFont) != 0) {
        SelectFont();
    }
}

void TCanvas::SelectPen() {
    const platform::PenDesc pen = FPen.Desc();
    // An empty optional differs from every pen, so the first use after SetHandle always selects.
    if (FSelectedPen != pen) {
        FHandle->SelectPen(pen);
        FSelectedPen = pen;
    }
}

void TCanvas::SelectBrush() {
    const platform::BrushDesc brush = FBrush.Desc();
    if (FSelectedBrush == brush) {
        return;
    }
    FHandle->SelectBrush(brush);
    // Background colour and mode follow the brush, which is why TextOut asks for csBrush as well
    // as csFont.
    if (brush.Style == platform::BrushStyle::Solid) {
        FHandle->SetBkColor(brush.Color);
        FHandle->SetBkMode(platform::BackgroundMode::Opaque);
    } else {
        FHandle->SetBkMode(platform::BackgroundMode::Transparent);
    }
    FSelectedBrush = brush;
}

void TCanvas::SelectFont() {
    // The empty case is tested first because Describes needs a remembered description to compare
    // with.
    if (!FSelectedFont || !Describes(*FSelectedFont, FFont)) {
        FSelectedFont = FFont.Desc();
        FHandle->SelectFont(*FSelectedFont);
    }
    if (FSelectedTextColor != FFont.Color) {
        FHandle->SetTextColor(FFont.Color);
        FSelectedTextColor = FFont.Color;
    }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    RequiredState(csPen | csBrush);
    FHandle->Ellipse(X1, Y1, X2, Y2);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    RequiredState(csFont | csBrush);
    FHandle->WriteText(X, Y, Text);
    // Leaves the current position at the right end of the text: from X = 10, a text 30 wide moves
    // it to 40, with Y unchanged.
    MoveTo(X + TextWidth(Text), Y);
}

void TCanvas::MoveTo(int X, int Y) {
    RequiredState(0);
    FHandle->MoveTo(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
    RequiredState(csPen);
    FHandle->LineTo(X, Y);
}

void TCanvas::FillRect(const TRect& Rect) {
    RequiredState(csBrush);
    FHandle->FillRect({Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
}

TSize TCanvas::TextExtent(const std::string& Text) {
    // The font has to be selected before measuring, since the context measures with the font it
    // currently holds.
    RequiredState(csFont);
    const platform::Size size = FHandle->TextExtent(Text);
    return {size.Width, size.Height};
}
