#pragma once

#include <string>
#include <sys/types.h>

namespace x11test {

// A private Xvfb on a display number that the server picks itself, at
// 1024 x 768 x 24; optionally with openbox managing it. Both are started by
// the shell harness (tests/lib/x_session.sh), as every server and window
// manager of the tests is.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty on success, else why the server could not be started.
    std::string Start();
    // Starts openbox on the server and returns once it handles requests.
    std::string StartWindowManager();
    void Kill();

    const std::string& Display() const { return display_; }

private:
    std::string display_;
    std::string directory_;
    pid_t server_ = 0;        // the harness's process, which ends the server with it
    pid_t windowManager_ = 0; // the leader of its process group
};

} // namespace x11test
