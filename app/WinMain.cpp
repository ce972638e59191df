#include "app/WinMain.h"

#include "vcl/Forms.h"
#include "window/Unit1.h"

int WinMain() {
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
        return Application->ExitCode();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        // Not one of ours: an empty box, under the title all the same.
        try {
            throw Exception("");
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    }
    return 1;
}
