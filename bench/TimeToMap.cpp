// Starts a program and times it to its first viewable window, for
// bench/compare_xclock.sh:
//
//   time_to_map <title> <program> [arguments...]
//
// becomes the program (same process id), with its standard output and error
// on /dev/null, while a detached watcher, connected before the program
// starts, looks every millisecond for a viewable window with the title and
// writes "<milliseconds>" to the standard output ("n/a" after 10 s).

#include "tests/xclient/Errors.h"
#include "tests/xclient/Windows.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Writes the time to the window, or n/a.
void Watch(Display* display, const char* title, int ready) {
    const Clock::time_point start = Clock::now();
    const char go = 1;
    const bool told = write(ready, &go, 1) == 1;
    close(ready);
    if (!told) {
        return;
    }
    std::string elapsed = "n/a";
    while (Clock::now() - start < std::chrono::seconds(10)) {
        if (xclient::FindTitled(display, DefaultRootWindow(display), title) != None) {
            auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            elapsed = std::to_string(std::lround(ms));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%s\n", elapsed.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: time_to_map <title> <program> [arguments...]\n", stderr);
        return 2;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        return 2;
    }
    // The watcher is a grandchild, so that the program has no child of its
    // own to reap.
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        if (fork() != 0) {
            _exit(0);
        }
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fputs("time_to_map: cannot open the display\n", stderr);
            _exit(2);
        }
        xclient::ReportErrors("time_to_map");
        {
            // Windows come and go while the watcher looks at them.
            const xclient::TolerateErrors tolerated(display);
            Watch(display, argv[1], ready[1]);
        }
        XCloseDisplay(display);
        _exit(0);
    }
    close(ready[1]);
    waitpid(child, nullptr, 0);
    char go = 0;
    if (read(ready[0], &go, 1) != 1) {
        return 2;
    }
    close(ready[0]);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    close(quiet);
    execvp(argv[2], argv + 2);
    return 127;
}
