#pragma once

// The part of the run time around the program's entry.

// Creates the screen and application objects, and at the end destroys the
// application with every form it owns.
class TVclRuntime {
public:
    TVclRuntime();
    ~TVclRuntime();
    TVclRuntime(const TVclRuntime&) = delete;
    TVclRuntime& operator=(const TVclRuntime&) = delete;
};
