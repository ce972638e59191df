/*
 * Replaces Xlib's error handler, whose default ends the process, with one that prints, remembers
 * and returns, unless a guard counted in gTolerating lives.
 */
#include "Errors.h"

#include <X11/Xlib.h>
#include <cstdio>

namespace xclient {

namespace {

const char* gProgram = "";
bool gReported = false;
// A count lets guards nest: from 2 to 1, errors stay muted.
int gTolerating = 0;

int OnError(Display* display, XErrorEvent* error) {
    if (gTolerating > 0)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X error: %s (request %d, resource 0x%lx)\n", gProgram, text,
                 int{error->request_code}, error->resourceid);
    gReported = true;
    return 0;
}

} // namespace

void ReportErrors(const char* program) {
    gProgram = program;
    XSetErrorHandler(OnError);
}

bool ErrorReported() { return gReported; }

TolerateErrors::TolerateErrors(XDisplay* display) : display_(display) { ++gTolerating; }

TolerateErrors::~TolerateErrors() {
    // Errors arrive late; this collects those of earlier requests before the count drops.
    XSync(display_, False);
    --gTolerating;
}

} // namespace xclient
