/*
 * Links controls to their parents, passes colour and font down, scales controls and reads their
 * stored properties; it also lends a window's device context to a canvas. SetParent keeps FParent
 * and the parent's FControls in step, and ParentChanged copies only what the ParentColor and
 * ParentFont flags allow.
 */
#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/PropertyValue.h"
#include "vcl/SysUtils.h"
#include "vcl/Windows.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    Font.PixelsPerInch = platform::Current().GetLogicalPixelsPerInch();
}

// Takes the control out of its parent's list, which would otherwise keep a dangling pointer.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* Parent) {
    if (FParent != nullptr) {
        std::erase(FParent->FControls, this);
    }
    FParent = Parent;
    if (FParent != nullptr) {
        FParent->FControls.push_back(this);
    }
}

void TControl::SetParentComponent(TComponent* Parent) {
    // An owner that is not a TWinControl casts to null, which leaves the control without a parent.
    SetParent(dynamic_cast<TWinControl*>(Parent));
}

void TControl::ParentChanged() {
    if (FParent == nullptr) {
        return;
    }
    if (ParentColor) {
        Color = FParent->Color;
    }
    if (ParentFont) {
        Font = FParent->Font;
    }
}

void TControl::ChangeScale(int M, int D) {
    // With M 120 and D 96, a Width of 80 becomes 100.
    Left = MulDiv(Left, M, D);
    Top = MulDiv(Top, M, D);
    Width = MulDiv(Width, M, D);
    Height = MulDiv(Height, M, D);
    // An inherited font is skipped, since ParentChanged overwrites it with the parent's.
    if (!ParentFont) {
        Font.SetSize(MulDiv(Font.Size(), M, D));
    }
}

void TControl::ReadProperty(const std::string& Name, const TPropertyValue& Value) {
    const auto integer = [&] { return static_cast<int>(Value.AsInteger()); };
    if (Name == "Left") {
        Left = integer();
    } else if (Name == "Top") {
        Top = integer();
    } else if (Name == "Width") {
        Width = integer();
    } else if (Name == "Height") {
        Height = integer();
    } else if (Name == "Caption") {
        Caption = Value.AsString();
    } else if (Name == "Color") {
        Color = Value.AsColor();
        // A colour of its own ends inheritance, or ParentChanged would overwrite it; a ParentColor
        // read later can turn it back on.
        ParentColor = false;
    } else if (Name == "ParentColor") {
        ParentColor = Value.AsBoolean();
    } else if (Name == "ParentFont") {
        ParentFont = Value.AsBoolean();
    } else if (Name == "Visible") {
        Visible = Value.AsBoolean();
    } else if (Name.starts_with("Font.")) {
        // Drops the five characters of the prefix, so "Font.Size" reaches the font as "Size".
        Font.ReadProperty(Name.substr(5), Value);
        ParentFont = false;
    } else {
        TComponent::ReadProperty(Name, Value);
    }
}

void TControlCanvas::CreateHandle() {
    platform::DeviceContext* dc = platform::Current().GetDC(FControl.Handle());
    if (dc == nullptr) {
        throw EOutOfResources("Error creating window device context");
    }
    SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
    // Without a handle this does nothing, so a repeated call releases nothing twice.
    if (HandleAllocated()) {
        platform::DeviceContext* dc = Handle();
        SetHandle(nullptr);
        platform::Current().ReleaseDC(FControl.Handle(), dc);
    }
}
