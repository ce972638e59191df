#pragma once

// Pens, brushes, fonts and the canvas that draws with them through a device
// context of the platform, in the colours of vcl/Colors.h.

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "vcl/Colors.h"

enum TPenStyle { psSolid };
enum TBrushStyle { bsSolid, bsClear };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int SYMBOL_CHARSET = 2;

class TPropertyValue;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    platform::PenDesc Desc() const;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    platform::BrushDesc Desc() const;
};

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    int Charset = DEFAULT_CHARSET;
    // The resolution that converts between Height and Size in points.
    int PixelsPerInch = 96;

    int Size() const;
    void SetSize(int Points);
    platform::FontDesc Desc() const;
    // "Height", "Name", "Style", "Color", "Charset", "Size".
    void ReadProperty(const std::string& Property, const TPropertyValue& Value);
};

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Draws through a device context, selecting pen, brush and font into it as
// each operation needs them. A solid brush makes text opaque on its colour.
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas() = default;

    TPen* const Pen = &FPen;
    TBrush* const Brush = &FBrush;
    TFont* const Font = &FFont;

    void Ellipse(int X1, int Y1, int X2, int Y2);
    void TextOut(int X, int Y, const std::string& Text);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void FillRect(const TRect& Rect);
    TSize TextExtent(const std::string& Text);
    int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }

    platform::DeviceContext* Handle();
    // Draws through a context that someone else owns (a repaint's).
    void SetHandle(platform::DeviceContext* Handle);
    bool HandleAllocated() const { return FHandle != nullptr; }

protected:
    // Obtains a context, or raises EOutOfResources.
    virtual void CreateHandle() {}

private:
    enum TState : unsigned { csPen = 1, csBrush = 2, csFont = 4 };
    void RequiredState(unsigned State);
    void SelectPen();
    void SelectBrush();
    void SelectFont();

    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    platform::DeviceContext* FHandle = nullptr;
    std::optional<platform::PenDesc> FSelectedPen;
    std::optional<platform::BrushDesc> FSelectedBrush;
    std::optional<platform::FontDesc> FSelectedFont;
    std::optional<TColor> FSelectedTextColor;
};
