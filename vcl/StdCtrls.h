#pragma once

// The label: a graphic control that paints one line of text onto its
// parent's surface, opaque on its own colour unless Transparent.

#include "vcl/Controls.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner) : TControl(AOwner) {}

    bool AutoSize = true;
    bool Transparent = false;

    // Takes the size of its caption's text; the left edge stays.
    void AdjustBounds();
    void Loaded() override;
    void ChangeScale(int M, int D) override;
    void Paint(TCanvas& Canvas) override;
    void ReadProperty(const std::string& Name, const TPropertyValue& Value) override;
};

// Registers this unit's classes for the form reader: TLabel.
void RegisterStdCtrls();
