// Starts a program and times it to its first viewable window, for
// bench/compare_xclock.sh:
//
//   time_to_map <title> <program> [arguments...]
//
// becomes the program (same process id), with its standard output and error
// on /dev/null, while a detached watcher, connected before the program
// starts, looks every millisecond for a viewable window with the title and
// writes "<milliseconds>" to the standard output ("n/a" after 10 s).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool IsViewableTitled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    bool titled =
        XFetchName(display, window, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes attributes{};
    return titled && XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Depth first, since a window manager's frame holds the client window.
bool FindTitled(Display* display, Window parent, const char* title) {
    Window root = None;
    Window up = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        found = IsViewableTitled(display, children[i], title) ||
                FindTitled(display, children[i], title);
    }
    XFree(children);
    return found;
}

// Windows come and go while the watcher looks at them.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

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
        if (FindTitled(display, DefaultRootWindow(display), title)) {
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
        XSetErrorHandler(IgnoreError);
        Watch(display, argv[1], ready[1]);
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
