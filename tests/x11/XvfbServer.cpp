#include "XvfbServer.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11test {

namespace {

// The servers' chatter would mix into the output of the tests.
void SilenceOutput() {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// Reads what the child writes up to the first newline, or up to its end;
// the generous deadline only ends a child that hangs.
std::string ReadLine(int fd) {
    std::string line;
    constexpr int deadlineMs = 60000;
    pollfd pipe{fd, POLLIN, 0};
    while (poll(&pipe, 1, deadlineMs) > 0) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') {
            break;
        }
        line += c;
    }
    return line;
}

using Arguments = std::array<const char*, 10>; // the command, then null

// Runs the command with the descriptor into a pipe, DISPLAY and OBSERVE in
// its environment when given, and returns the read end; the child's pid
// goes to *child.
int Spawn(const Arguments& argv, int outputFd, pid_t* child, const std::string& display = {}) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    *child = fork();
    if (*child == 0) {
        close(fds[0]);
        SilenceOutput();
        dup2(fds[1], outputFd);
        close(fds[1]);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("OBSERVE", CLOCK_OBSERVER, 1);
        }
        execvp(argv[0], const_cast<char* const*>(
                            argv.data())); // NOLINT(cppcoreguidelines-pro-type-const-cast)
        _exit(127);
    }
    close(fds[1]);
    return fds[0];
}

} // namespace

XvfbServer::~XvfbServer() { Kill(); }

// The server is started by tests/lib/x_session.sh, as every server of the
// tests is: -displayfd, so that servers starting at the same moment never
// race for a number. The script prints the number and runs until SIGTERM,
// which ends the server with it.
std::string XvfbServer::Start() {
    char pattern[] = "/tmp/clock-x11-server.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return "mkdtemp failed";
    }
    directory_ = pattern;
    const int fd =
        Spawn({"bash", CLOCK_X_SESSION, "display-server", directory_.c_str(), "1024x768", nullptr},
              STDOUT_FILENO, &server_);
    if (fd < 0) {
        return "pipe failed";
    }
    const std::string number = ReadLine(fd);
    close(fd);
    if (number.empty()) {
        Kill();
        return "Xvfb did not start (is the package xvfb installed?)";
    }
    display_ = ":" + number;
    return {};
}

// NOTE: the manager is started by tests/lib/x_session.sh too, the one start
// of every window manager of the tests: the same home, settings and
// readiness (clock_observer wait-wm) as the end-to-end runs. It prints the
// leader of the manager's process group and leaves the manager running.
std::string XvfbServer::StartWindowManager() {
    pid_t shell = 0;
    const int fd =
        Spawn({"bash", CLOCK_X_SESSION, "window-manager", directory_.c_str(), "openbox", nullptr},
              STDOUT_FILENO, &shell, display_);
    if (fd < 0) {
        return "pipe failed";
    }
    const std::string leader = ReadLine(fd);
    close(fd);
    int status = 0;
    waitpid(shell, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || leader.empty()) {
        return "openbox did not start (is the package openbox installed?); see " + directory_ +
               "/wm.log";
    }
    windowManager_ = static_cast<pid_t>(std::stol(leader));
    return {};
}

void XvfbServer::Kill() {
    if (windowManager_ > 0) {
        const std::string leader = std::to_string(windowManager_);
        pid_t shell = 0;
        const int fd = Spawn({"bash", CLOCK_X_SESSION, "stop-window-manager", leader.c_str()},
                             STDOUT_FILENO, &shell);
        if (fd >= 0) {
            ReadLine(fd);
            close(fd);
        }
        waitpid(shell, nullptr, 0);
        windowManager_ = 0;
    }
    Stop(server_);
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        directory_.clear();
    }
}

} // namespace x11test
