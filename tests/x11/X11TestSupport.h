#pragma once

#include "platform/Backend.h"
#include "platform/Platform.h"
#include "tests/lib/ClockStyle.h"
#include "tests/xclient/Picture.h"
#include "tests/xclient/Property.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The X client's headers declare Xlib's types without Xlib, so that this
// header can come before Xlib's None macro, which clashes with GoogleTest.

namespace x11test {

using namespace std::chrono_literals;
using platform::ColorRef;
using platform::WindowHandle;
using xclient::Intern;

// The display of the server that the tests share: no window manager,
// 1024 x 768 x 24.
const std::string& SharedDisplay();

// A handler that records what the backend reports, with optional actions.
struct RecordingHandler : platform::WindowHandler {
    int Paints = 0;
    int Closes = 0;
    std::vector<platform::Size> Sizes;
    std::vector<int> Timers;
    std::function<void(platform::DeviceContext&)> OnPaint;
    std::function<void(int)> OnTimer;

    void Paint(platform::DeviceContext& dc) override;
    void Resized(platform::Size client) override { Sizes.push_back(client); }
    void CloseRequested() override { ++Closes; }
    void Timer(int id) override;
};

// Pixels read back from a window, addressed in window coordinates.
struct Snapshot {
    int Left = 0;
    int Top = 0;
    xclient::Picture Image;
    ColorRef At(int x, int y) const;
    // How many pixels are of the colour.
    int Count(ColorRef color) const;
};

// A window property as unsigned 32-bit items (CARDINAL, ATOM, WINDOW): empty
// when absent.
std::vector<unsigned long> LongProperty(XDisplay* display, XWindow window, const char* name);
std::string StringProperty(XDisplay* display, XWindow window, const char* name);
bool HasAtom(const std::vector<unsigned long>& atoms, XAtom atom);

// Draws an ellipse from the display's own GC with XFillArc (the brush, when
// given) and then XDrawArc (the pen), on the ellipse inscribed in the box
// without its right and bottom edges: what the backend sent for an Ellipse
// before it learnt the shapes, and so the pixels that it must give. For a
// 24-bit TrueColor screen.
void DrawArcs(XDisplay* display, XWindow window, platform::Rect box, ColorRef pen, int penWidth,
              const ColorRef* brush);

// A thin line from a to b drawn by another client than the backend; for a
// 24-bit TrueColor screen.
void DrawThinLine(XDisplay* display, XWindow window, platform::Point a, platform::Point b,
                  ColorRef color);

// Sends what a window manager sends when the user clicks the close button.
void SendDeleteWindow(XDisplay* display, XWindow window);

// RandR 1.5 monitors of the test's own making on a server, removed again
// when it goes: they stand for monitors side by side, since Xvfb puts all
// its screens at 0,0. The server's own monitor, which spans its screen,
// stays beside them unless one of them holds its output.
struct MonitorLayout {
    const char* Name = "";
    bool Primary = false;
    platform::Rect Area;
    bool HoldsOutput = false;
};

class FakeMonitors {
public:
    FakeMonitors(XDisplay* display, const std::vector<MonitorLayout>& monitors);
    ~FakeMonitors();
    FakeMonitors(const FakeMonitors&) = delete;
    FakeMonitors& operator=(const FakeMonitors&) = delete;

    static bool Supported(XDisplay* display);
    // Adds a monitor, or puts a new one in place of the one of the same
    // name (the server refuses to change a monitor in place).
    void Set(const MonitorLayout& wanted);
    void Remove(const char* name);

private:
    XDisplay* display_;
    std::vector<XAtom> names_;
};

// A backend on a server, and a connection of the test's own that looks at
// its windows from outside.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the backend and the probe on display.
    void Open(const std::string& display);

    platform::Platform& P() { return *backend_; }
    // Runs the backend's loop until done() holds or the limit passes, and
    // tells whether done() held. Everything is dispatched on the way, and
    // the backend's requests reach the server.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s);
    void Pump(std::chrono::milliseconds duration = 40ms);
    // A shown window with its first Paint done.
    WindowHandle ShowWindow(RecordingHandler& handler, platform::Size client = {100, 100},
                            platform::Point position = {0, 0});
    Snapshot Read(WindowHandle window, platform::Rect area);
    ColorRef PixelAt(WindowHandle window, int x, int y);

    XDisplay* probe_ = nullptr;
    std::unique_ptr<platform::Platform> backend_;
};

} // namespace x11test
