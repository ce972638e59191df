#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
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

// Reads the display number that -displayfd writes once the server listens.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pipe{fd, POLLIN, 0};
        if (poll(&pipe, 1, 200) <= 0) {
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return {};
}

// The window manager runs once it answers a request for frame extents; it
// announces itself on the root window well before its event loop starts.
bool WindowManagerAnswers(const std::string& display) {
    ::Display* probe = XOpenDisplay(display.c_str());
    if (probe == nullptr) {
        return false;
    }
    Window window = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(probe, window, PropertyChangeMask);
    Atom extents = XInternAtom(probe, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(probe, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(probe, DefaultRootWindow(probe), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(probe);
    bool answered = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(probe, window, PropertyNotify, &event)) {
            answered = event.xproperty.atom == extents;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(probe);
    return answered;
}

} // namespace

XvfbServer::~XvfbServer() { Kill(); }

std::string XvfbServer::Start() {
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        SilenceOutput();
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        Kill();
        return "Xvfb did not start (is the package xvfb installed?)";
    }
    display_ = ":" + number;
    return {};
}

std::string XvfbServer::StartWindowManager() {
    windowManager_ = fork();
    if (windowManager_ == 0) {
        setenv("DISPLAY", display_.c_str(), 1);
        SilenceOutput();
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (WindowManagerAnswers(display_)) {
            return {};
        }
        if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
            windowManager_ = 0;
            return "openbox exited (is the package openbox installed?)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "openbox did not take the screen";
}

void XvfbServer::Kill() {
    Stop(windowManager_);
    Stop(server_);
}

} // namespace x11test
