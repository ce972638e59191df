#pragma once

// The clock window: a small, fixed, always-on-top form whose timer draws the
// face once a second, with the signature label in its lower right corner.

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TPublishedTable;

class TForm1 : public TForm {
public: // Published: the form resource binds these by name.
    TTimer* Timer1 = nullptr;
    TLabel* Label1 = nullptr;
    void Timer1Timer(TObject* Sender);
    void FormResize(TObject* Sender);

public:
    explicit TForm1(TComponent* Owner);

    // The dial centre in client pixels, as of the last size change.
    int CenterX = 0;
    int CenterY = 0;

    static const TPublishedTable& Published();
};

extern TForm1* Form1;
