#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>

namespace platform::x11 {

namespace {

Rect MakeRect(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

Rect RootArea(Display* display, ::Window root) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    return MakeRect(0, 0, attributes.width, attributes.height);
}

// NOTE: RandR keeps a monitor that a client set (xrandr --setmonitor) when
// the screen shrinks away from under it; what lies outside the root shows
// nothing, so each monitor counts only with its part on the screen, and
// one wholly off it not at all. The primary stays first if it is left.
void ClipToRoot(std::vector<Rect>& monitors, const Rect& root) {
    for (Rect& monitor : monitors) {
        monitor = {std::max(monitor.Left, root.Left), std::max(monitor.Top, root.Top),
                   std::min(monitor.Right, root.Right), std::min(monitor.Bottom, root.Bottom)};
    }
    std::erase_if(monitors, [](const Rect& monitor) {
        return monitor.Left >= monitor.Right || monitor.Top >= monitor.Bottom;
    });
}

// Asked through the query calls first: the others print "extension missing"
// on standard error where the server lacks the extension.
bool HasRandrMonitors(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors needs RandR 1.5: version 1.4 is refused, 1.5 and 2.0 pass.
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

std::vector<Rect> RandrMonitors(Display* display, ::Window root) {
    std::vector<Rect> monitors;
    if (!HasRandrMonitors(display)) {
        return monitors;
    }
    int count = 0;
    int primary = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
        monitors.push_back(MakeRect(info[i].x, info[i].y, info[i].width, info[i].height));
        if (info[i].primary) {
            primary = i;
        }
    }
    if (info != nullptr) {
        XRRFreeMonitors(info);
    }
    // An empty vector has no element to rotate. Otherwise the primary moves to the front and the
    // rest keep their order: A, B, C with C primary becomes C, A, B.
    if (!monitors.empty()) {
        std::rotate(monitors.begin(), monitors.begin() + primary, monitors.begin() + primary + 1);
    }
    return monitors;
}

std::vector<Rect> XineramaHeads(Display* display) {
    std::vector<Rect> heads;
    int eventBase = 0;
    int errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) {
        return heads;
    }
    int count = 0;
    XineramaScreenInfo* info = XineramaQueryScreens(display, &count);
    for (int i = 0; i < count; ++i) {
        heads.push_back(MakeRect(info[i].x_org, info[i].y_org, info[i].width, info[i].height));
    }
    if (info != nullptr) {
        XFree(info);
    }
    return heads;
}

} // namespace

std::vector<Rect> Monitors(Display* display, ::Window root) {
    Rect area = RootArea(display, root);
    std::vector<Rect> monitors = RandrMonitors(display, root);
    ClipToRoot(monitors, area);
    if (monitors.empty()) {
        monitors = XineramaHeads(display);
        ClipToRoot(monitors, area);
    }
    if (monitors.empty()) {
        monitors.push_back(area);
    }
    return monitors;
}

// NOTE: Xvfb reports a monitor set or deleted through RandR only as a
// ConfigureNotify of the root, and Xinerama has no events at all, so the
// root's structure events stand for every change; RandR's screen change
// comes where the screen's size or rotation changes.
int WatchMonitors(Display* display, ::Window root) {
    XSelectInput(display, root, StructureNotifyMask);
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
        return -1;
    }
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
    return eventBase;
}

long OverlapArea(const Rect& a, const Rect& b) {
    long width = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    long height = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The list must not be empty. Right and bottom edges are excluded, so with monitors at 0 to 1920
// and 1920 to 3840, x = 1920 belongs to the second alone.
Rect MonitorAt(const std::vector<Rect>& monitors, Point point) {
    auto holds = [&](const Rect& r) {
        return point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom;
    };
    auto found = std::find_if(monitors.begin(), monitors.end(), holds);
    return found != monitors.end() ? *found : monitors.front();
}

} // namespace platform::x11
