// The clock with a fault that the end-to-end suite must see: its first
// paint draws the face too, before the first tick. The case "before the
// first tick" must fail on it (ctest e2e_early_face_must_fail).

#include "clock/ClockFace.h"
#include "tests/lib/BackendMain.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"
#include "window/Unit1.h"

namespace {

// A graphic control that draws the whole face whenever its form paints.
class TEarlyFace : public TControl {
public:
    explicit TEarlyFace(TForm1& Form) : TControl(nullptr), FForm(Form) { SetParent(&Form); }

    void Paint(TCanvas& Canvas) override {
        DrawClockFace(Canvas, FForm, FForm.CenterX, FForm.CenterY);
    }

private:
    TForm1& FForm;
};

} // namespace

int main() {
    return RunOnBackend("clock_early_face", [] {
        const TVclRuntime runtime;
        Application->Initialize();
        Application->CreateForm(Form1);
        const TEarlyFace early(*Form1);
        Application->Run();
        return 0;
    });
}
