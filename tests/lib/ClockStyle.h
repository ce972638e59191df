#pragma once

// The clock window's style as the backend tests build it.

#include "platform/Platform.h"

// Owned by the application window: fixed size, on top, no maximise box.
inline platform::WindowStyle ClockStyle(platform::WindowHandle owner,
                                        platform::Point position = {350, 158}) {
    platform::WindowStyle style;
    style.Caption = "Clock";
    style.Position = position;
    style.ClientSize = {138, 136};
    style.Owner = owner;
    style.TopMost = true;
    style.MaximizeBox = false;
    style.Sizeable = false;
    return style;
}
