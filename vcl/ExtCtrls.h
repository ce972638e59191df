#pragma once

// The timer: a hidden window of its own receives its ticks.

#include "platform/Platform.h"
#include "vcl/Classes.h"

class TTimer : public TComponent, private platform::WindowHandler {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    unsigned Interval() const { return FInterval; }
    bool Enabled() const { return FEnabled; }
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    // Each change re-arms the system timer; a refused one raises
    // EOutOfResources.
    void SetInterval(unsigned Interval);
    void SetEnabled(bool Enabled);
    void SetOnTimer(TNotifyEvent OnTimer);

    void ReadProperty(const std::string& Name, const TPropertyValue& Value) override;

private:
    static constexpr int TimerId = 1;
    void UpdateTimer();
    void Timer(int Id) override;

    unsigned FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;
    platform::WindowHandle FWindowHandle = 0;
};

// Registers this unit's classes for the form reader: TTimer.
void RegisterExtCtrls();
