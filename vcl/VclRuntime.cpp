/*
 * Brackets the lifetime of two globals: Screen is made first and deleted last, so it outlives
 * Application.
 */
#include "vcl/VclRuntime.h"

#include "vcl/Forms.h"

TVclRuntime::TVclRuntime() {
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
}

TVclRuntime::~TVclRuntime() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}
