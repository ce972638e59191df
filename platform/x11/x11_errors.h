#pragma once

#include <X11/Xlib.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace platform::x11 {

// The protocol errors of one connection, each kind (error, request) written
// once to standard error: a request that fails on every tick must not fill
// the session's log.
//
// Xlib calls its error handler while it reads from the connection, which
// can be before the program has taken from the queue the event that
// explains the error: another client destroyed the window, and the requests
// of the next tick fail. So the handler only records, and the loop reports
// once the queue is empty.
class X11Errors {
public:
    explicit X11Errors(Display* display);
    ~X11Errors();
    X11Errors(const X11Errors&) = delete;
    X11Errors& operator=(const X11Errors&) = delete;

    // Xlib's error handler, for every connection of the process.
    static int Handle(Display* display, XErrorEvent* error);

    // Writes the kinds not written before, one line each.
    void Report();
    // Drops what is recorded and all that comes later: the program ends,
    // and it has said why.
    void Silence();

private:
    using Kind = std::tuple<int, int, int>; // error code, request, minor request
    struct Entry {
        Kind Of;
        std::string Line;
    };

    static std::string Describe(Display* display, const XErrorEvent& error);

    Display* display_;
    std::vector<Entry> pending_;
    std::set<Kind> reported_;
    bool silent_ = false;
};

} // namespace platform::x11
