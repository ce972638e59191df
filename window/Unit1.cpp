#include "window/Unit1.h"

#include "clock/ClockFace.h"
#include "vcl/PublishedTable.h"

TForm1* Form1 = nullptr;

const TPublishedTable& TForm1::Published() {
    static const TPublishedTable table{
        "TForm1",
        {PublishedField<&TForm1::Timer1>("Timer1"), PublishedField<&TForm1::Label1>("Label1")},
        {PublishedMethod<&TForm1::Timer1Timer>("Timer1Timer"),
         PublishedMethod<&TForm1::FormResize>("FormResize")}};
    return table;
}

// The instance arrives zero-filled, and the members say zero as well: a
// constructor may not count on what its storage held before it ran. The
// units of the classes that TFORM1 holds register them first; the form
// reader then fills Timer1 and Label1; the centre needs the size that it sets.
TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    RegisterStdCtrls();
    RegisterExtCtrls();
    ReadForm("TForm1", Published());
    CenterX = Form1->ClientWidth() / 2;  // NOLINT(cppcoreguidelines-prefer-member-initializer)
    CenterY = Form1->ClientHeight() / 2; // NOLINT(cppcoreguidelines-prefer-member-initializer)
}

void TForm1::FormResize(TObject*) {
    CenterX = Form1->ClientWidth() / 2;
    CenterY = Form1->ClientHeight() / 2;
}

void TForm1::Timer1Timer(TObject*) { DrawClockFace(*Canvas(), *Form1, CenterX, CenterY); }
