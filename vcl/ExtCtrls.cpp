/*
 * Runs a component timer on a message window of its own. Each setter stores its value and goes
 * through UpdateTimer, the one place that arms the platform timer; ticks come back through Timer,
 * which calls the handler under the exception guard. ReadProperty uses the same setters, so a
 * timer read from a form starts as soon as its values allow it.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/ClassRegistry.h"
#include "vcl/Forms.h"
#include "vcl/PropertyValue.h"
#include "vcl/SysUtils.h"

void RegisterExtCtrls() { RegisterClass<TTimer>("TTimer"); }

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), FWindowHandle(platform::Current().CreateMessageWindow(*this)) {}

TTimer::~TTimer() {
    FEnabled = false;
    platform::Current().KillTimer(FWindowHandle, TimerId);
    platform::Current().DestroyWindow(FWindowHandle);
}

void TTimer::SetInterval(unsigned Interval) {
    FInterval = Interval;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Enabled) {
    FEnabled = Enabled;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent OnTimer) {
    FOnTimer = std::move(OnTimer);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // Killed whatever the new values are, so a zero interval, a cleared flag or an empty handler
    // leaves no timer running.
    platform::Current().KillTimer(FWindowHandle, TimerId);
    if (FInterval != 0 && FEnabled && FOnTimer) {
        if (!platform::Current().SetTimer(FWindowHandle, TimerId, FInterval)) {
            throw EOutOfResources("Not enough timers available");
        }
    }
}

// A failing handler is reported, and the timer stays armed.
void TTimer::Timer(int) {
    CatchAndReport(this, [&] {
        if (FOnTimer) {
            FOnTimer(this);
        }
    });
}

void TTimer::ReadProperty(const std::string& Name, const TPropertyValue& Value) {
    if (Name == "Interval") {
        SetInterval(static_cast<unsigned>(Value.AsInteger()));
    } else if (Name == "Enabled") {
        SetEnabled(Value.AsBoolean());
    } else if (Name == "OnTimer") {
        SetOnTimer(Value.AsMethod());
    } else if (Name != "Left" && Name != "Top") {
        // Left and Top place the component at design time only.
        TComponent::ReadProperty(Name, Value);
    }
}
