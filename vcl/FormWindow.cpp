#include "vcl/FormWindow.h"

#include "vcl/Exceptions.h"

// A handler that the backend calls lets no exception escape into it.
template <class TAction> void TFormWindow::Deliver(const TAction& Action) {
    CatchAll(Action, [this] { FReceiver.HandleException(); });
    FReceiver.FreeDeviceContexts();
}

void TFormWindow::Paint(platform::DeviceContext& DC) {
    Deliver([&] { FReceiver.PaintWindow(DC); });
}

void TFormWindow::Resized(platform::Size) {
    Deliver([&] { FReceiver.Resize(); });
}

void TFormWindow::CloseRequested() {
    Deliver([&] { FReceiver.Close(); });
}
