/*
 * Collects X protocol errors by connection and writes a kind to standard error once. Records
 * register themselves in a process-wide list, where Handle looks one up by its display and stores
 * a line for a new kind; Report later writes the lines and remembers their kinds. An error on a
 * display without a record is written at once.
 */
#include "platform/x11/x11_errors.h"

#include "platform/EscapeControls.h"

#include <algorithm>
#include <cstdio>

namespace platform::x11 {

namespace {

// The handler is one for the whole process; it finds the connection's
// record here.
std::vector<X11Errors*> gRecords;

} // namespace

X11Errors::X11Errors(Display* display) : display_(display) { gRecords.push_back(this); }

X11Errors::~X11Errors() { std::erase(gRecords, this); }

std::string X11Errors::Describe(Display* display, const XErrorEvent& error) {
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char line[400];
    // A line that would not fit in 400 bytes is cut short.
    std::snprintf(line, sizeof line, "clock: X error: %s (request %d.%d, resource 0x%lx)\n",
                  EscapeControls(text).c_str(), error.request_code, error.minor_code,
                  error.resourceid);
    return line;
}

int X11Errors::Handle(Display* display, XErrorEvent* error) {
    auto found = std::find_if(gRecords.begin(), gRecords.end(),
                              [&](const X11Errors* record) { return record->display_ == display; });
    if (found == gRecords.end()) {
        std::fputs(Describe(display, *error).c_str(), stderr);
        return 0;
    }
    X11Errors& record = **found;
    Kind kind{error->error_code, error->request_code, error->minor_code};
    // A kind enters reported_ only when Report runs, so repeats before that are caught among the
    // pending ones.
    bool known = record.reported_.contains(kind) ||
                 std::any_of(record.pending_.begin(), record.pending_.end(),
                             [&](const Entry& entry) { return entry.Of == kind; });
    if (!record.silent_ && !known) {
        record.pending_.push_back({kind, Describe(display, *error)});
    }
    return 0;
}

void X11Errors::Report() {
    for (const Entry& entry : pending_) {
        std::fputs(entry.Line.c_str(), stderr);
        reported_.insert(entry.Of);
    }
    pending_.clear();
}

void X11Errors::Silence() {
    // Nothing sets this back, so the record stays silent for good.
    silent_ = true;
    pending_.clear();
}

} // namespace platform::x11
