#pragma once

// Controls: the visual components, placed in client pixels of their parent.

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* Parent);

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TColor Color = clWhite;
    bool ParentColor = true;
    bool ParentFont = true;
    bool Visible = true;
    TFont Font;
    std::string Caption;

    TRect BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
    virtual int ClientWidth() const { return Width; }
    virtual int ClientHeight() const { return Height; }

    // Takes the parent's colour and font where the control follows them.
    void ParentChanged();
    // Rescales position and font by M / D, as MulDiv does.
    virtual void ChangeScale(int M, int D);
    // Paints onto its parent's surface; graphic controls only.
    virtual void Paint(TCanvas& Canvas) { (void)Canvas; }

    void ReadProperty(const std::string& Name, const TPropertyValue& Value) override;
    void SetParentComponent(TComponent* Parent) override;
    // The stored values set, the control follows its parent where it should.
    void PropertiesRead() override { ParentChanged(); }

private:
    TWinControl* FParent = nullptr;
};

// A control with a window of the platform; it paints its graphic children.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}

    const std::vector<TControl*>& Controls() const { return FControls; }
    virtual platform::WindowHandle Handle() = 0;
    virtual bool HandleAllocated() const = 0;

private:
    friend class TControl;
    std::vector<TControl*> FControls;
};

// A canvas bound to a window: it takes a context from the platform at its
// first operation and keeps it until FreeHandle.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TWinControl& Control) : FControl(Control) {}
    ~TControlCanvas() override { FreeHandle(); }
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TWinControl& FControl;
};
