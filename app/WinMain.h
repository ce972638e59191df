#pragma once

// The program's entry after the run time has started: creates the clock
// window, runs it until it is closed, and shows what fails in the standard
// error box. Returns the process's exit code: 0 after a normal close, 1 when
// the window could not be built, and otherwise the code that the backend's
// quit carried (1 when the window was destroyed by another program).
int WinMain();
