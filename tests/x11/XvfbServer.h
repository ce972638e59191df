#pragma once

#include <string>
#include <sys/types.h>

namespace x11test {

// A private Xvfb on a display number that the server picks itself, at
// 1024 x 768 x 24; optionally with openbox managing it.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty on success, else why the server could not be started.
    std::string Start();
    // Starts openbox on the server and waits until it manages the screen.
    std::string StartWindowManager();
    void Kill();

    const std::string& Display() const { return display_; }

private:
    std::string display_;
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
};

} // namespace x11test
