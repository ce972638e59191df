#pragma once

// The window behind a form: the glue between the platform's window reports
// and the form that answers them.

#include "platform/Platform.h"

// Forwards the platform's reports to its receiver, hands what a handler
// raises to the receiver's HandleException, and frees the receiver's
// contexts after each message.
class TFormWindow : public platform::WindowHandler {
public:
    // What the window reports to: the form.
    class TReceiver {
    public:
        virtual void PaintWindow(platform::DeviceContext& DC) = 0;
        virtual void Resize() = 0;
        virtual void Close() = 0;
        // Called from a catch handler with what one of the above raised.
        virtual void HandleException() = 0;
        virtual void FreeDeviceContexts() = 0;

    protected:
        TReceiver() = default;
        ~TReceiver() = default;
        TReceiver(const TReceiver&) = default;
        TReceiver& operator=(const TReceiver&) = default;
    };

    explicit TFormWindow(TReceiver& Receiver) : FReceiver(Receiver) {}

private:
    void Paint(platform::DeviceContext& DC) override;
    void Resized(platform::Size Client) override;
    void CloseRequested() override;
    template <class TAction> void Deliver(const TAction& Action);

    TReceiver& FReceiver;
};
