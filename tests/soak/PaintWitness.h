#pragma once

// A graphic control that draws nothing and notes that its form has painted.
//
// The clock's timer draws the face from its first tick, before the window
// manager has taken and mapped the window. Some of what the program holds
// for the window comes only with its first paint, which the map brings,
// however late: the label is drawn only by a paint, in a colour of its own
// (on X11 Xft creates a source picture for it at the first use); and an X
// manager, as it takes the window, selects its shape events, a resource
// that the server files under the window's id. Figures taken before that
// paint would read those as growth.

#include "vcl/Controls.h"

namespace soak {

class TPaintWitness : public TControl {
public:
    // Joins the form's graphic controls after those that it holds already,
    // so that a paint has drawn them when it reaches this one.
    explicit TPaintWitness(TWinControl& Form) : TControl(nullptr) { SetParent(&Form); }

    void Paint(TCanvas& Canvas) override {
        (void)Canvas;
        FPainted = true;
    }
    bool Painted() const { return FPainted; }

private:
    bool FPainted = false;
};

} // namespace soak
