// Looks at the clock from outside, as a window manager or a user would: one
// subcommand per question of the end-to-end driver, answered through Xlib.
// It reports facts and leaves the judging to the driver. Exit codes: 0 done,
// 1 the awaited state did not come in time, 2 bad use or an X failure.

#include "tests/xclient/Errors.h"
#include "tests/xclient/Message.h"
#include "tests/xclient/Picture.h"
#include "tests/xclient/Property.h"
#include "tests/xclient/Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using xclient::Message;
using xclient::Picture;
using xclient::Property;
using xclient::Rgb;
using Tolerated = xclient::TolerateErrors;

// Opened by main before the command runs.
Display* display = nullptr;

[[noreturn]] void Die(const std::string& message) {
    std::cerr << "clock_observer: " << message << "\n";
    std::exit(2);
}

// The root's events tell of windows made, mapped, unmapped and reparented
// anywhere at the top, and of the root's own properties.
Display* OpenDisplay() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        Die("cannot open the display");
    xclient::ReportErrors("clock_observer");
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask | PropertyChangeMask);
    return dpy;
}

long Number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (end == text || *end != '\0')
        Die(std::string("not a number: ") + text);
    return value;
}

Window WindowArg(const char* text) { return static_cast<Window>(Number(text)); }

Atom Intern(const char* name) { return xclient::Intern(display, name); }

std::optional<Property> GetProperty(Window window, Atom name) {
    return xclient::ReadProperty(display, window, name);
}

long MsLeft(Clock::time_point deadline) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return std::max(0L, static_cast<long>(ms));
}

// Whether the window's events of interest reach us: its properties and its
// structure (map, unmap, reparent).
void Watch(Window window) {
    const Tolerated tolerated(display);
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
}

// The window and its ancestors, whose mapping decides whether it is viewable.
void WatchUp(Window window) {
    for (;;) {
        Watch(window);
        std::optional<xclient::Tree> tree;
        {
            const Tolerated tolerated(display);
            tree = xclient::QueryTree(display, window);
        }
        if (!tree || tree->Parent == tree->Root || tree->Parent == None)
            return;
        window = tree->Parent;
    }
}

// What an event asks of the watching: a new top-level window is watched,
// so that its title reaches us; a reparented one with its new ancestors.
std::function<void(const XEvent&)> onEvent;

void Follow(const XEvent& event) {
    if (event.type == CreateNotify)
        Watch(event.xcreatewindow.window);
    else if (event.type == ReparentNotify)
        WatchUp(event.xreparent.window);
    if (onEvent)
        onEvent(event);
}

// Blocks until at least one event has come, and handles every event then
// queued; false when the deadline came first.
bool AwaitEvents(Clock::time_point deadline) {
    if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(MsLeft(deadline))) <= 0)
            return false;
        if (XEventsQueued(display, QueuedAfterReading) == 0)
            return Clock::now() < deadline;
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Follow(event);
    }
    return true;
}

// Until the check holds, looked at again at each event that may change it
// (the caller watches the windows it looks at); false when the time is up.
bool WaitFor(long timeoutMs, const std::function<bool()>& check) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (check())
            return true;
        if (!AwaitEvents(deadline))
            return check();
    }
}

// --- Properties ---

std::string AtomList(const std::optional<Property>& property) {
    std::string list;
    if (property && property->Type == XA_ATOM)
        for (const long atom : xclient::Longs(*property))
            list += (list.empty() ? "" : " ") + xclient::AtomName(display, static_cast<Atom>(atom));
    return list;
}

std::string LongList(const std::optional<Property>& property) {
    std::string list;
    if (property && property->Format == 32)
        for (const long value : xclient::Longs(*property))
            list += (list.empty() ? "" : " ") + std::to_string(value);
    return list;
}

// --- Windows ---

// Whether the window is viewable, or false when it is gone.
bool Viewable(Window window) {
    const Tolerated tolerated(display);
    return xclient::IsMapped(display, window);
}

const char* WmStateName(Window window) {
    const auto state = GetProperty(window, Intern("WM_STATE"));
    if (!state || state->Count == 0)
        return "";
    switch (xclient::Longs(*state)[0]) {
    case NormalState:
        return "Normal";
    case IconicState:
        return "Iconic";
    default:
        return "Withdrawn";
    }
}

struct Geometry {
    int X = 0; // of the client area's origin, relative to the root
    int Y = 0;
    unsigned Width = 0;
    unsigned Height = 0;
};

Geometry ClientGeometry(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        Die("no such window");
    Geometry geometry{0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height)};
    Window child = None;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &geometry.X, &geometry.Y, &child);
    return geometry;
}

constexpr long kFromPager = 2; // the source of a request, in _NET_* messages
constexpr long kAdd = 1;       // _NET_WM_STATE's action

// The message about the window, once the server has it.
void Send(Window window, const Message& message) {
    xclient::Send(display, window, message);
    XSync(display, False);
}

// --- Pixels ---

void Save(const Picture& picture, const std::string& path) {
    if (const std::string error = xclient::WritePpm(picture, path); !error.empty())
        Die(error);
}

bool IsPpm(const std::string& source) { return source.size() > 4 && source.ends_with(".ppm"); }

// A picture source is either a window id or a PPM file saved before.
Picture Source(const char* text) {
    Picture picture;
    if (IsPpm(text)) {
        if (const std::string error = xclient::ReadPpm(text, picture); !error.empty())
            Die(error);
        return picture;
    }
    const Window window = WindowArg(text);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        Die("no such window");
    std::optional<Picture> captured =
        xclient::Capture(display, window, 0, 0, attributes.width, attributes.height);
    if (!captured)
        Die("cannot read the window's pixels (is it mapped?)");
    return *captured;
}

// A picture of the window if it can be read now. NOTE: while a window
// manager places a window that it has just mapped (kwin_x11), the window
// may lie partly off the screen for a moment, and the server then refuses
// to read it (BadMatch). With onScreen, the client area as the screen shows
// it: whatever lies over the window shows too.
std::optional<Picture> TryCapture(Window window, bool onScreen) {
    const Tolerated tolerated(display);
    return onScreen ? xclient::CaptureOnScreen(display, window)
                    : xclient::CaptureWindow(display, window);
}

// Anti-aliased text and lines over black: the colour scaled by the
// coverage of the pixel, to within rounding.
bool IsShadeOf(const Rgb& pixel, const Rgb& colour) {
    const int full = std::max({colour.R, colour.G, colour.B});
    const int level = full == colour.R ? pixel.R : full == colour.G ? pixel.G : pixel.B;
    const auto near = [&](int channel, int target) {
        return std::abs(channel * full - target * level) <= 2 * full;
    };
    return level > 0 && near(pixel.R, colour.R) && near(pixel.G, colour.G) &&
           near(pixel.B, colour.B);
}

long CountPixels(const Picture& picture, char** rect,
                 const std::function<bool(const Rgb&)>& match) {
    const long x0 = std::max(0L, Number(rect[0]));
    const long y0 = std::max(0L, Number(rect[1]));
    const long x1 = std::min<long>(Number(rect[2]), picture.Width);
    const long y1 = std::min<long>(Number(rect[3]), picture.Height);
    long count = 0;
    for (long y = y0; y < y1; ++y) {
        for (long x = x0; x < x1; ++x) {
            count += match(picture.At(static_cast<int>(x), static_cast<int>(y)));
        }
    }
    return count;
}

Rgb ColourArgs(char** argv) {
    return {static_cast<int>(Number(argv[0])), static_cast<int>(Number(argv[1])),
            static_cast<int>(Number(argv[2]))};
}

// --- Subcommands ---

// Repeats the request until the check holds or the time is up: a window
// manager that starts, or that is busy with another window, may miss one.
bool Insist(const std::function<long()>& left, const std::function<void()>& request,
            const std::function<bool()>& check) {
    for (;;) {
        request();
        XSync(display, False);
        if (WaitFor(std::min(500L, left()), check))
            return true;
        if (left() == 0)
            return false;
    }
}

// NOTE: openbox names its check window early in its start-up, before it
// takes requests, and kwin_x11 and fluxbox answer no
// _NET_REQUEST_FRAME_EXTENTS. A window of our own that the manager takes
// (it sets WM_STATE) and lets go of again shows that it handles requests,
// and, since it handles them in order, that it is done with every window
// that went before. Letting go of it before it is destroyed keeps its id,
// which the next client may be given, out of the manager's books.
int WaitWindowManager(int, char** argv) {
    const Window root = DefaultRootWindow(display);
    const auto deadline = Clock::now() + std::chrono::milliseconds(Number(argv[0]));
    const auto left = [&] { return MsLeft(deadline); };
    if (!WaitFor(left(),
                 [&] { return GetProperty(root, Intern("_NET_SUPPORTING_WM_CHECK")).has_value(); }))
        return 1;
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XStoreName(display, probe, "clock_observer probe");
    Watch(probe);
    const bool managed = Insist(
        left, [&] { XMapWindow(display, probe); },
        [&] {
            const std::string state = WmStateName(probe);
            return state == "Normal" || state == "Iconic";
        });
    const bool released = Insist(
        left, [&] { XWithdrawWindow(display, probe, DefaultScreen(display)); },
        [&] {
            const std::string state = WmStateName(probe);
            return state.empty() || state == "Withdrawn";
        });
    XDestroyWindow(display, probe);
    XSync(display, False);
    if (!managed || !released)
        std::cerr << "clock_observer: the window manager " << (managed ? "kept" : "did not take")
                  << " a window of ours\n";
    return managed && released ? 0 : 1;
}

// One id a line; none is no failure.
int FindWindows(int, char** argv) {
    std::vector<Window> found;
    {
        // A window may go between the listing and the reading of its name.
        const Tolerated tolerated(display);
        found = xclient::CollectTitled(display, DefaultRootWindow(display), argv[0]);
    }
    for (const Window window : found)
        std::printf("0x%lx\n", window);
    return 0;
}

// Every top-level window, so that a title set later reaches us.
void WatchTopLevels() {
    if (const auto tree = xclient::QueryTree(display, DefaultRootWindow(display)))
        for (const Window child : tree->Children)
            Watch(child);
}

int FindWindow(int, char** argv) {
    WatchTopLevels();
    Window found = None;
    if (!WaitFor(Number(argv[1]), [&] {
            // A window may go between the listing and the reading of its name.
            const Tolerated tolerated(display);
            found = xclient::FindTitled(display, DefaultRootWindow(display), argv[0]);
            return found != None;
        }))
        return 1;
    std::printf("0x%lx\n", found);
    return 0;
}

std::string SizeHints(Window window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied))
        return "MIN_SIZE=\nMAX_SIZE=\n";
    std::string text = "MIN_SIZE=";
    if (hints.flags & PMinSize)
        text += std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height);
    text += "\nMAX_SIZE=";
    if (hints.flags & PMaxSize)
        text += std::to_string(hints.max_width) + "x" + std::to_string(hints.max_height);
    return text + "\n";
}

std::string WindowClass(Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return "";
    std::string text = std::string(hint.res_name) + "," + hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return text;
}

struct IconEntry {
    long Width = 0;
    long Height = 0;
    std::size_t First = 0; // index of its first pixel
};

// The images of _NET_WM_ICON: each is its width, its height, then its pixels.
std::vector<IconEntry> IconEntries(const std::vector<long>& values) {
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i + 1 < values.size();) {
        const long width = values[i];
        const long height = values[i + 1];
        if (width <= 0 || height <= 0 ||
            values.size() - i - 2 < static_cast<std::size_t>(width * height))
            break;
        entries.push_back({width, height, i + 2});
        i += 2 + static_cast<std::size_t>(width * height);
    }
    return entries;
}

std::vector<long> IconValues(Window window) {
    const auto icon = GetProperty(window, Intern("_NET_WM_ICON"));
    return icon ? xclient::Longs(*icon) : std::vector<long>();
}

std::string IconSizes(Window window) {
    std::string sizes;
    for (const IconEntry& entry : IconEntries(IconValues(window)))
        sizes += (sizes.empty() ? "" : " ") + std::to_string(entry.Width) + "x" +
                 std::to_string(entry.Height);
    return sizes;
}

int Props(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const Geometry geometry = ClientGeometry(window);
    std::cout << "WM_NAME=" << xclient::Text(GetProperty(window, XA_WM_NAME)) << "\n"
              << "_NET_WM_NAME=" << xclient::Text(GetProperty(window, Intern("_NET_WM_NAME")))
              << "\n"
              << "WM_CLASS=" << WindowClass(window) << "\n"
              << SizeHints(window)
              << "_NET_WM_STATE=" << AtomList(GetProperty(window, Intern("_NET_WM_STATE")))
              << "\n_NET_WM_ALLOWED_ACTIONS="
              << AtomList(GetProperty(window, Intern("_NET_WM_ALLOWED_ACTIONS"))) << "\n"
              << "_MOTIF_WM_HINTS=" << LongList(GetProperty(window, Intern("_MOTIF_WM_HINTS")))
              << "\n_NET_WM_ICON=" << IconSizes(window) << "\n"
              << "WM_STATE=" << WmStateName(window) << "\n"
              << "MAPPED=" << (xclient::IsMapped(display, window) ? "yes" : "no") << "\n"
              << "CLIENT_SIZE=" << geometry.Width << "x" << geometry.Height << "\n"
              << "CLIENT_POSITION=" << geometry.X << "," << geometry.Y << "\n"
              << "_NET_FRAME_EXTENTS="
              << LongList(GetProperty(window, Intern("_NET_FRAME_EXTENTS"))) << "\n"
              << "SCREEN_SIZE=" << DisplayWidth(display, DefaultScreen(display)) << "x"
              << DisplayHeight(display, DefaultScreen(display)) << "\n";
    return xclient::ErrorReported() ? 2 : 0;
}

void WritePam(const std::vector<long>& values, std::size_t first, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (std::size_t i = first; i < first + std::size_t{32} * 32; ++i) {
        const auto argb = static_cast<std::uint32_t>(values[i]);
        file << static_cast<char>(argb >> 16) << static_cast<char>(argb >> 8)
             << static_cast<char>(argb) << static_cast<char>(argb >> 24);
    }
    if (!file)
        Die("cannot write " + path);
}

// Prints the first 32 x 32 image of _NET_WM_ICON as rows of ARGB hex words
// and, when asked, saves it as a PAM with alpha.
int Icon(int argc, char** argv) {
    const std::vector<long> values = IconValues(WindowArg(argv[0]));
    const std::vector<IconEntry> entries = IconEntries(values);
    const auto icon = std::find_if(entries.begin(), entries.end(), [](const IconEntry& entry) {
        return entry.Width == 32 && entry.Height == 32;
    });
    if (icon == entries.end())
        Die("no 32 x 32 image in _NET_WM_ICON");
    for (std::size_t i = 0; i < std::size_t{32} * 32; ++i)
        std::printf("%08X%c", static_cast<std::uint32_t>(values[icon->First + i]),
                    i % 32 == 31 ? '\n' : ' ');
    if (argc > 1)
        WritePam(values, icon->First, argv[1]);
    return 0;
}

int PixelAt(int, char** argv) {
    const Picture picture = Source(argv[0]);
    const long x = Number(argv[1]);
    const long y = Number(argv[2]);
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height)
        Die("the point lies outside the " + std::to_string(picture.Width) + " x " +
            std::to_string(picture.Height) + " picture");
    const Rgb& p = picture.At(static_cast<int>(x), static_cast<int>(y));
    std::printf("%d %d %d\n", p.R, p.G, p.B);
    return 0;
}

int Pixels(int, char** argv) {
    Save(Source(argv[0]), argv[1]);
    return xclient::ErrorReported() ? 2 : 0;
}

int Count(char** argv, bool shades) {
    const Rgb colour = ColourArgs(argv + 5);
    std::printf("%ld\n", CountPixels(Source(argv[0]), argv + 1, [&](const Rgb& pixel) {
                    return shades ? IsShadeOf(pixel, colour) : pixel == colour;
                }));
    return 0;
}

int CountExact(int, char** argv) { return Count(argv, false); }
int CountShades(int, char** argv) { return Count(argv, true); }

// Pixels within the tolerance of the colour in every channel: for pictures
// of the screen, where a compositing manager may shift colours a little.
int CountNear(int, char** argv) {
    const Rgb colour = ColourArgs(argv + 5);
    const long tolerance = Number(argv[8]);
    std::printf("%ld\n", CountPixels(Source(argv[0]), argv + 1, [&](const Rgb& pixel) {
                    return std::abs(pixel.R - colour.R) <= tolerance &&
                           std::abs(pixel.G - colour.G) <= tolerance &&
                           std::abs(pixel.B - colour.B) <= tolerance;
                }));
    return 0;
}

// --- Pictures that the program's drawing brings ---

// The face's colours that tell what a picture shows.
constexpr Rgb SecondHandGreen{0, 128, 0};
constexpr Rgb DialGrey{128, 128, 128};
constexpr Rgb LabelAqua{0, 255, 255};

// A colour as this display shows it once a program has allocated it as Xft
// does: a true-colour visual keeps the top bits of each channel (at depth
// 16 five, six and five, so that 128 shows as 131, 130, 131; at depth 30
// ten, which give the colour back); a visual of colour cells (depth 8)
// holds it as it is.
Rgb AsShown(const Rgb& colour) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    if (visual->c_class != TrueColor)
        return colour;
    const auto cut = [](int channel, unsigned long mask) {
        const int bits = __builtin_popcountl(mask);
        const long max = (1L << bits) - 1;
        return static_cast<int>(((static_cast<long>(channel) * 257) >> (16 - bits)) * 255 / max);
    };
    return {cut(colour.R, visual->red_mask), cut(colour.G, visual->green_mask),
            cut(colour.B, visual->blue_mask)};
}

bool Shows(const Picture& picture, const Rgb& colour) {
    return std::find(picture.Pixels.begin(), picture.Pixels.end(), AsShown(colour)) !=
           picture.Pixels.end();
}

// The dial's, the hands' and the background's colours, which the core
// protocol draws as they are at every depth; only the text's shades go
// through Render's (or Xft's own) blending.
bool IsSolid(const Rgb& shown) {
    static constexpr Rgb kSolid[] = {
        {0, 0, 0}, DialGrey, {0, 0, 255}, {255, 0, 0}, SecondHandGreen};
    return std::any_of(std::begin(kSolid), std::end(kSolid),
                       [&](const Rgb& colour) { return AsShown(colour) == shown; });
}

int LargestDifference(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

bool IsTextShade(const Rgb& pixel) {
    return !IsSolid(pixel) && (IsShadeOf(pixel, {192, 192, 192}) || IsShadeOf(pixel, LabelAqua));
}

// A pixel of the numerals or the label in a picture at depth 24: a shade of
// their colours. A shade that is the dial's grey belongs to a text when one
// beside it is a text's shade too; the dial's line has no such neighbour.
bool IsText(const Picture& picture, int x, int y) {
    const Rgb& pixel = picture.At(x, y);
    if (IsTextShade(pixel))
        return true;
    if (pixel != DialGrey)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < picture.Width && ny < picture.Height &&
                IsTextShade(picture.At(nx, ny)))
                return true;
        }
    return false;
}

// The picture against the reference (the face at depth 24 with the usual
// extensions) as this display shows its colours: the solid colours must be
// the same and the text's shades within the tolerance. With without-text
// the picture is to lack the text: each pixel that differs must be black
// here and a shade of the silver numerals or the aqua label there. Prints
// DIFFERENT (pixels that differ at all), LARGEST (the largest difference
// of a channel) and WRONG (the pixels that break the rule); exit code 1
// when any does.
int SameFace(int argc, char** argv) {
    const Picture picture = Source(argv[0]);
    Picture reference;
    if (const std::string error = xclient::ReadPpm(argv[1], reference); !error.empty())
        Die(error);
    if (picture.Width != reference.Width || picture.Height != reference.Height)
        Die("the picture is " + std::to_string(picture.Width) + " x " +
            std::to_string(picture.Height) + ", the reference " + std::to_string(reference.Width) +
            " x " + std::to_string(reference.Height));
    const long tolerance = Number(argv[2]);
    const bool withoutText = argc > 3 && std::string(argv[3]) == "without-text";
    long different = 0;
    long wrong = 0;
    int largest = 0;
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        const Rgb& pixel = picture.Pixels[i];
        const Rgb expected = AsShown(reference.Pixels[i]);
        const int difference = LargestDifference(pixel, expected);
        if (difference == 0)
            continue;
        ++different;
        largest = std::max(largest, difference);
        const int x = static_cast<int>(i % static_cast<std::size_t>(picture.Width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(picture.Width));
        if (withoutText ? !(IsText(reference, x, y) && pixel == Rgb{})
                        : difference > tolerance || IsSolid(expected))
            ++wrong;
    }
    std::printf("DIFFERENT=%ld\nLARGEST=%d\nWRONG=%ld\n", different, largest, wrong);
    return wrong == 0 ? 0 : 1;
}

// NOTE: a tick draws the dial, which covers the hands of the last one, then
// the numerals and the hands, the second hand last; a repaint clears the
// window and draws the label. So a picture with the second hand's green
// shows a tick's whole drawing, and one with the label and no grey of the
// dial a repaint's whole work before any tick drew over it. A face with
// the label came after the first paint: a tick that a slow start brought
// before it (under an emulator) shows no label yet.
enum class Sight { Face, PaintedFace, Blank, BlankOrFace, Label, LabelNear };

// Whether a pixel from (left, top) to the picture's end is of the kind.
template <typename Kind> bool ShowsNear(const Picture& picture, int left, int top, Kind kind) {
    for (int y = top; y < picture.Height; ++y)
        for (int x = left; x < picture.Width; ++x)
            if (kind(picture.At(x, y)))
                return true;
    return false;
}

Sight SightArg(const std::string& text) {
    if (text == "face")
        return Sight::Face;
    if (text == "painted-face")
        return Sight::PaintedFace;
    if (text == "blank")
        return Sight::Blank;
    if (text == "label")
        return Sight::Label;
    Die("no picture named " + text + "; face, painted-face, blank or label");
}

bool IsSight(const Picture& picture, Sight sight) {
    switch (sight) {
    case Sight::Face:
        return Shows(picture, SecondHandGreen);
    case Sight::PaintedFace:
        return Shows(picture, SecondHandGreen) && Shows(picture, LabelAqua);
    case Sight::Blank:
        return Shows(picture, LabelAqua) && !Shows(picture, DialGrey);
    case Sight::BlankOrFace:
        return IsSight(picture, Sight::Blank) || IsSight(picture, Sight::Face);
    case Sight::Label:
        return Shows(picture, LabelAqua);
    case Sight::LabelNear: // as a compositing manager may shift it a little
        return ShowsNear(picture, 96, 120,
                         [](const Rgb& p) { return p.R <= 16 && p.G >= 239 && p.B >= 239; }) &&
               // A window that a compositing manager still shows mapping
               // over the clock (mutter's animation) has not settled yet.
               !ShowsNear(picture, 0, 0,
                          [](const Rgb& p) { return p.R >= 191 && p.G <= 64 && p.B >= 191; });
    }
    return false;
}

// The window's drawing as the Damage extension reports it: each report
// wakes the wait, which then reads the window once. A report that comes
// while the window is read is kept for the next look, so no drawing goes
// unseen.
class Drawing {
public:
    // With onScreen, the drawing of the whole screen (a compositing manager
    // draws the window's picture itself) and the window's place on it.
    explicit Drawing(Window window, bool onScreen = false) : window_(window), onScreen_(onScreen) {
        int error = 0;
        if (!XDamageQueryExtension(display, &event_, &error))
            Die("the X server has no Damage extension");
        WatchUp(window);
        damage_ = XDamageCreate(display, onScreen ? DefaultRootWindow(display) : window,
                                XDamageReportNonEmpty);
        onEvent = [this](const XEvent& event) {
            if (event.type == event_ + XDamageNotify) {
                XDamageSubtract(display, damage_, None, None);
                ++reports_;
            }
        };
        // The server reports the whole window at the start: that report is
        // no drawing of the program's.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Follow(event);
        }
    }
    ~Drawing() {
        onEvent = nullptr;
        XDamageDestroy(display, damage_);
        XSync(display, False);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Reads the window at once and after each drawing until the picture is
    // the sight; the last one read stays in Last.
    bool Await(Sight sight, Clock::time_point deadline) {
        for (;;) {
            if (std::optional<Picture> picture = TryCapture(window_, onScreen_)) {
                Last = std::move(*picture);
                if (IsSight(Last, sight))
                    return true;
            }
            if (!AwaitEvents(deadline))
                return false;
        }
    }

    // As Await, from the next drawing on.
    bool AwaitNext(Sight sight, Clock::time_point deadline) {
        const long before = reports_;
        // cppcheck-suppress knownConditionTrueFalse ; AwaitEvents counts the reports
        while (reports_ == before)
            if (!AwaitEvents(deadline))
                return false;
        return Await(sight, deadline);
    }

    Picture Last;

private:
    long reports_ = 0;
    Window window_;
    bool onScreen_;
    Damage damage_ = None;
    int event_ = 0;
};

Clock::time_point After(long ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// The first paint's work, black and the label, or the face when something
// drew it first. The caller holds the program's first tick back (its time
// stands still), so a face here was drawn before that tick.
bool AwaitFirstPaint(Drawing& drawing, Clock::time_point deadline) {
    return drawing.Await(Sight::BlankOrFace, deadline) && IsSight(drawing.Last, Sight::Blank);
}

// With next-face, the face of a tick that draws after the start: it prints
// "watching" once the drawing is watched, so that the caller can make the
// change that the tick is to show. With first-paint, AwaitFirstPaint.
int WaitPicture(int, char** argv) {
    if (std::string(argv[1]) == "first-paint") {
        Drawing drawing(WindowArg(argv[0]));
        const bool seen = AwaitFirstPaint(drawing, After(Number(argv[3])));
        if (!drawing.Last.Pixels.empty())
            Save(drawing.Last, argv[2]);
        return seen ? 0 : 1;
    }
    const bool next = std::string(argv[1]) == "next-face";
    const Sight sight = next ? Sight::Face : SightArg(argv[1]);
    Drawing drawing(WindowArg(argv[0]));
    if (next) {
        std::printf("watching\n");
        std::fflush(stdout);
    }
    const auto deadline = After(Number(argv[3]));
    const bool seen = next ? drawing.AwaitNext(sight, deadline) : drawing.Await(sight, deadline);
    if (!drawing.Last.Pixels.empty())
        Save(drawing.Last, argv[2]);
    return seen ? 0 : 1;
}

// The window's place on the screen once it shows the label there.
int WaitScreenLabel(int, char** argv) {
    Drawing drawing(WindowArg(argv[0]), true);
    const bool seen = drawing.Await(Sight::LabelNear, After(Number(argv[2])));
    if (!drawing.Last.Pixels.empty())
        Save(drawing.Last, argv[1]);
    return seen ? 0 : 1;
}

int WaitMapState(char** argv, bool viewable) {
    const Window window = WindowArg(argv[0]);
    WatchUp(window);
    return WaitFor(Number(argv[1]), [&] { return Viewable(window) == viewable; }) ? 0 : 1;
}

int WaitMapped(int, char** argv) { return WaitMapState(argv, true); }
int WaitUnmapped(int, char** argv) { return WaitMapState(argv, false); }

int WaitProperty(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const Atom name = Intern(argv[1]);
    Watch(window);
    return WaitFor(Number(argv[2]), [&] { return GetProperty(window, name).has_value(); }) ? 0 : 1;
}

// Until the client area's top-left corner is within <within> pixels of the
// point on the root, as a window manager or the program's own move puts
// it; prints where it is.
int WaitPosition(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const long x = Number(argv[1]);
    const long y = Number(argv[2]);
    const long within = Number(argv[3]);
    WatchUp(window);
    Geometry at;
    const bool there = WaitFor(Number(argv[4]), [&] {
        at = ClientGeometry(window);
        return std::abs(at.X - x) <= within && std::abs(at.Y - y) <= within;
    });
    std::printf("%d,%d\n", at.X, at.Y);
    return there ? 0 : 1;
}

bool HasState(Window window, const char* state) {
    const std::string states = AtomList(GetProperty(window, Intern("_NET_WM_STATE")));
    return (" " + states + " ").find(std::string(" ") + state + " ") != std::string::npos;
}

// Until the client area is <width> x <height> and _NET_WM_STATE holds no
// fullscreen: a manager that grants the state and a program that takes it
// back change both, each with an event (ConfigureNotify, PropertyNotify).
int WaitNotFullscreen(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const auto width = static_cast<unsigned>(Number(argv[1]));
    const auto height = static_cast<unsigned>(Number(argv[2]));
    Watch(window);
    return WaitFor(Number(argv[3]),
                   [&] {
                       const Geometry size = ClientGeometry(window);
                       return size.Width == width && size.Height == height &&
                              !HasState(window, "_NET_WM_STATE_FULLSCREEN");
                   })
               ? 0
               : 1;
}

// Until the client areas of the two windows have their top-left corners at
// the same point on the root; prints both. A frame's move comes as a
// ConfigureNotify of an ancestor. NOTE: weston tells the X server where it
// put a frame only when the window is next drawn; the other window's
// background is drawn once more, as the wait starts, in case its last
// drawing came before weston placed it.
int WaitSamePosition(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const Window other = WindowArg(argv[1]);
    WatchUp(window);
    WatchUp(other);
    XClearArea(display, other, 0, 0, 0, 0, False);
    XSync(display, False);
    Geometry at;
    Geometry otherAt;
    bool gone = false;
    const auto exists = [](Window w) {
        const Tolerated tolerated(display);
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, w, &attributes) != 0;
    };
    const bool same = WaitFor(Number(argv[2]), [&] {
        gone = !exists(window) || !exists(other);
        if (gone)
            return true;
        at = ClientGeometry(window);
        otherAt = ClientGeometry(other);
        return at.X == otherAt.X && at.Y == otherAt.Y;
    });
    std::printf("%d,%d %d,%d\n", at.X, at.Y, otherAt.X, otherAt.Y);
    if (gone)
        std::cerr << "clock_observer: a window went before the two agreed\n";
    return same && !gone ? 0 : 1;
}

// Until WM_STATE names the state (Normal, Iconic, Withdrawn).
int WaitWmState(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const std::string state = argv[1];
    Watch(window);
    return WaitFor(Number(argv[2]), [&] { return WmStateName(window) == state; }) ? 0 : 1;
}

// Until _NET_WM_STATE holds the atom.
int WaitNetState(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    Watch(window);
    return WaitFor(Number(argv[2]), [&] { return HasState(window, argv[1]); }) ? 0 : 1;
}

// NOTE: Wine makes two X windows of the same title for a program's window:
// the application window, 1 x 1 and without frame, which carries the
// taskbar entry, and the window itself. Their sizes tell them apart. Waits
// for the application window (app) or for both (both); prints
// "<application window> <window>", the second 0x0 when there is none.
int FindWineWindows(int, char** argv) {
    WatchTopLevels();
    const bool both = std::string(argv[1]) == "both";
    Window app = None;
    Window window = None;
    const bool seen = WaitFor(Number(argv[2]), [&] {
        app = window = None;
        const Tolerated tolerated(display);
        for (const Window candidate :
             xclient::CollectTitled(display, DefaultRootWindow(display), argv[0], true)) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, candidate, &attributes))
                continue;
            if (attributes.width == 1 && attributes.height == 1)
                app = candidate;
            else
                window = candidate;
        }
        return app != None && (!both || window != None);
    });
    std::printf("0x%lx 0x%lx\n", app, window);
    return seen ? 0 : 1;
}

// The first mapped window with the title that none of the given ones is.
int FindNewWindow(int argc, char** argv) {
    WatchTopLevels();
    const std::vector<std::string> known(argv + 2, argv + argc);
    Window found = None;
    const bool seen = WaitFor(Number(argv[1]), [&] {
        for (const Window window :
             xclient::CollectTitled(display, DefaultRootWindow(display), argv[0])) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", window);
            if (std::find(known.begin(), known.end(), id) == known.end()) {
                found = window;
                return true;
            }
        }
        return false;
    });
    if (!seen)
        return 1;
    std::printf("0x%lx\n", found);
    return 0;
}

// Minimised as a pager asks (WM_CHANGE_STATE) and restored as a taskbar
// does (_NET_ACTIVE_WINDOW), in step with the ticks: the round starts when
// a tick has drawn and the restore comes just after a later one is due, so
// that the repaint after the restore is read before the next tick draws
// over it. A window that the manager unmapped comes
// back blank with the label; one that it kept mapped and marked hidden
// (mutter) keeps its face. Prints the window's state while minimised, then
// the time from the restore to the next tick's face; the picture after the
// restore goes to <restored.ppm>, that of the face to <face.ppm>.
int MinimiseRestore(int, char** argv) {
    const Window window = WindowArg(argv[0]);
    const long timeout = Number(argv[3]);
    Drawing drawing(window);
    const auto fail = [](const char* what) {
        std::cerr << "clock_observer: " << what << "\n";
        return 1;
    };
    if (!drawing.AwaitNext(Sight::Face, After(timeout)))
        return fail("no tick drew the face before minimising");
    Send(window, {Intern("WM_CHANGE_STATE"), {IconicState}});
    const bool minimised = WaitFor(timeout, [&] {
        return std::string(WmStateName(window)) == "Iconic" &&
               (!Viewable(window) || HasState(window, "_NET_WM_STATE_HIDDEN"));
    });
    const bool unmapped = !Viewable(window);
    const Geometry size = ClientGeometry(window);
    std::printf("MINIMISED=%s\nWM_STATE=%s\nUNMAPPED=%s\nCLIENT_SIZE=%ux%u\n",
                minimised ? "yes" : "no", WmStateName(window), unmapped ? "yes" : "no", size.Width,
                size.Height);
    std::fflush(stdout);
    if (!minimised)
        return fail("not minimised after WM_CHANGE_STATE");
    // NOTE: an unmapped window's ticks draw nothing that Damage reports, so
    // no later tick can be seen before the restore. The round began as a
    // tick had drawn, and the restore is asked for as soon as the manager
    // has minimised the window, which takes the manager a few milliseconds:
    // the repaint has most of an interval before the next tick (a slow
    // program, as under qemu, may take a good part of one for it).
    Send(window, {Intern("_NET_ACTIVE_WINDOW"), {kFromPager, CurrentTime}});
    const bool restored = WaitFor(timeout, [&] {
        return std::string(WmStateName(window)) == "Normal" && Viewable(window) &&
               !HasState(window, "_NET_WM_STATE_HIDDEN");
    });
    const auto restoredAt = Clock::now();
    if (!restored)
        return fail("not restored after _NET_ACTIVE_WINDOW");
    if (!drawing.Await(unmapped ? Sight::Blank : Sight::Face, After(timeout))) {
        Save(drawing.Last, argv[1]);
        return fail(unmapped ? "no blank picture with the label after the restore"
                             : "no picture of the face after the restore");
    }
    Save(drawing.Last, argv[1]);
    // The face that the next tick draws.
    if (!drawing.AwaitNext(Sight::Face, After(timeout)))
        return fail("no face after the restore");
    std::printf("FACE_AFTER_MS=%ld\n",
                static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - restoredAt)
                        .count()));
    Save(drawing.Last, argv[2]);
    return 0;
}

// The window's frame, or the window itself when it has none: its ancestor
// among the root's children.
Window TopLevel(Window window) {
    for (;;) {
        const auto tree = xclient::QueryTree(display, window);
        if (!tree)
            Die("no such window");
        if (tree->Parent == tree->Root || tree->Parent == None)
            return window;
        window = tree->Parent;
    }
}

// Whether the first window's frame lies above the second's on the screen:
// the root's children run from the bottom to the top.
int Stacking(int, char** argv) {
    const Window first = TopLevel(WindowArg(argv[0]));
    const Window second = TopLevel(WindowArg(argv[1]));
    const std::vector<Window> stack =
        xclient::QueryTree(display, DefaultRootWindow(display)).value_or(xclient::Tree{}).Children;
    const auto firstAt = std::find(stack.begin(), stack.end(), first);
    const auto secondAt = std::find(stack.begin(), stack.end(), second);
    if (firstAt == stack.end() || secondAt == stack.end())
        Die("a window is not on the screen");
    std::printf("%s\n", firstAt > secondAt ? "above" : "below");
    return 0;
}

// Another program's window, opened over the given place of the screen and
// raised as a newly opened window is; it prints its id and stays until the
// time is up or it is killed. It is magenta, a colour the clock never shows.
int Cover(int, char** argv) {
    const Window root = DefaultRootWindow(display);
    XColor magenta{};
    magenta.red = magenta.blue = 0xFFFF;
    magenta.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &magenta);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = static_cast<int>(Number(argv[0]));
    hints.y = static_cast<int>(Number(argv[1]));
    hints.width = static_cast<int>(Number(argv[2]));
    hints.height = static_cast<int>(Number(argv[3]));
    const Window cover =
        XCreateSimpleWindow(display, root, hints.x, hints.y, static_cast<unsigned>(hints.width),
                            static_cast<unsigned>(hints.height), 0, 0, magenta.pixel);
    XStoreName(display, cover, "Cover");
    XSetWMNormalHints(display, cover, &hints);
    XMapRaised(display, cover);
    XSync(display, False);
    Watch(cover);
    if (!WaitFor(5000, [&] { return xclient::IsMapped(display, cover); }))
        Die("the cover window was not mapped");
    Send(cover, {Intern("_NET_ACTIVE_WINDOW"), {kFromPager, CurrentTime}});
    XRaiseWindow(display, cover);
    XSync(display, False);
    std::printf("0x%lx\n", cover);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(Number(argv[4])));
    return 0;
}

// What a pager, a taskbar or a window manager sends about the window
// <id>, from the rest of the command's arguments; a command that sends it
// and exits. A message of no type sends nothing.
using Request = std::function<Message(Window, char**)>;

// As a window manager asks a client to close.
Message Close(Window, char**) { return xclient::DeleteWindow(display); }

// As a pager or taskbar would: the ICCCM request to iconify.
Message Iconify(Window, char**) { return {Intern("WM_CHANGE_STATE"), {IconicState}}; }

// As a taskbar would: _NET_ACTIVE_WINDOW from a pager, which also
// de-iconifies.
Message Activate(Window, char**) {
    return {Intern("_NET_ACTIVE_WINDOW"), {kFromPager, CurrentTime}};
}

// As a pager or taskbar would: _NET_CLOSE_WINDOW, which the manager turns
// into the close request of its own close button.
Message CloseThroughManager(Window, char**) {
    return {Intern("_NET_CLOSE_WINDOW"), {CurrentTime, kFromPager}};
}

// As a pager would ask, and as a double click on the title bar asks: to
// maximise both ways.
Message Maximize(Window, char**) {
    return {Intern("_NET_WM_STATE"),
            {kAdd, static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
             static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"))}};
}

// As a key binding or a pager asks for fullscreen.
Message Fullscreen(Window, char**) {
    return {Intern("_NET_WM_STATE"), {kAdd, static_cast<long>(Intern("_NET_WM_STATE_FULLSCREEN"))}};
}

// As a pager would: _NET_MOVERESIZE_WINDOW with north-west gravity, which
// puts the frame's top-left corner at the point; without a window manager
// the window itself goes there.
Message Move(Window window, char** argv) {
    const int x = static_cast<int>(Number(argv[1]));
    const int y = static_cast<int>(Number(argv[2]));
    if (!GetProperty(DefaultRootWindow(display), Intern("_NET_SUPPORTING_WM_CHECK"))) {
        XMoveWindow(display, window, x, y);
        XSync(display, False);
        return {};
    }
    const long northWest = 1;
    const long xAndY = (1 << 8) | (1 << 9);
    return {Intern("_NET_MOVERESIZE_WINDOW"), {northWest | xAndY | (kFromPager << 12), x, y}};
}

// As a pager asks the manager to resize a window: _NET_MOVERESIZE_WINDOW
// with the width and height flags.
Message Resize(Window, char** argv) {
    const long widthAndHeight = (1L << 10) | (1L << 11);
    return {Intern("_NET_MOVERESIZE_WINDOW"),
            {widthAndHeight | (kFromPager << 12), 0, 0, Number(argv[1]), Number(argv[2])}};
}

struct Command {
    int Arguments;
    const char* Usage;
    std::function<int(int, char**)> Run;
    // The first argument is a window or a PPM file: the display is opened
    // for a window only.
    bool PictureFirst = false;
};

// A command that sends the request about the window <id> and exits.
Command Sends(int arguments, const char* usage, const Request& request) {
    return {arguments, usage, [request](int, char** argv) {
                const Window window = WindowArg(argv[0]);
                if (const Message message = request(window, argv); message.Type != None)
                    Send(window, message);
                return xclient::ErrorReported() ? 2 : 0;
            }};
}

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"wait-wm", {1, "<timeout-ms>", WaitWindowManager}},
        {"find-window", {2, "<title> <timeout-ms>", FindWindow}},
        {"find-windows", {1, "<title>", FindWindows}},
        {"props", {1, "<id>", Props}},
        {"icon", {1, "<id> [file.pam]", Icon}},
        {"pixel", {3, "<id|file.ppm> <x> <y>", PixelAt, true}},
        {"pixels", {2, "<id|file.ppm> <file.ppm>", Pixels, true}},
        {"count", {8, "<id|file.ppm> <x0> <y0> <x1> <y1> <r> <g> <b>", CountExact, true}},
        {"count-shades", {8, "<id|file.ppm> <x0> <y0> <x1> <y1> <r> <g> <b>", CountShades, true}},
        {"count-near",
         {9, "<id|file.ppm> <x0> <y0> <x1> <y1> <r> <g> <b> <tolerance>", CountNear, true}},
        {"same-face", {3, "<id|file.ppm> <reference.ppm> <tolerance> [without-text]", SameFace}},
        {"wait-picture",
         {4, "<id> face|painted-face|next-face|blank|first-paint|label <file.ppm> <timeout-ms>",
          WaitPicture}},
        {"wait-screen-label", {3, "<id> <file.ppm> <timeout-ms>", WaitScreenLabel}},
        {"minimise-restore", {4, "<id> <restored.ppm> <face.ppm> <timeout-ms>", MinimiseRestore}},
        {"wait-position", {5, "<id> <x> <y> <within> <timeout-ms>", WaitPosition}},
        {"wait-wm-state", {3, "<id> Normal|Iconic|Withdrawn <timeout-ms>", WaitWmState}},
        {"wait-net-state", {3, "<id> <_NET_WM_STATE atom> <timeout-ms>", WaitNetState}},
        {"wait-not-fullscreen", {4, "<id> <width> <height> <timeout-ms>", WaitNotFullscreen}},
        {"wait-same-position", {3, "<id> <other id> <timeout-ms>", WaitSamePosition}},
        {"wait-property", {3, "<id> <name> <timeout-ms>", WaitProperty}},
        {"find-wine-windows", {3, "<title> app|both <timeout-ms>", FindWineWindows}},
        {"find-new-window", {2, "<title> <timeout-ms> [known id...]", FindNewWindow}},
        {"wait-mapped", {2, "<id> <timeout-ms>", WaitMapped}},
        {"wait-unmapped", {2, "<id> <timeout-ms>", WaitUnmapped}},
        {"close", Sends(1, "<id>", Close)},
        {"iconify", Sends(1, "<id>", Iconify)},
        {"move", Sends(3, "<id> <x> <y>", Move)},
        {"activate", Sends(1, "<id>", Activate)},
        {"wm-close", Sends(1, "<id>", CloseThroughManager)},
        {"maximize", Sends(1, "<id>", Maximize)},
        {"fullscreen", Sends(1, "<id>", Fullscreen)},
        {"resize", Sends(3, "<id> <width> <height>", Resize)},
        {"stacking", {2, "<id> <other id>", Stacking}},
        {"cover", {5, "<x> <y> <width> <height> <ms>", Cover}},
    };
    return commands;
}

int Usage() {
    std::cerr << "usage: clock_observer <command> <arguments>\n"
                 "Rectangles run from (x0, y0) to (x1, y1) exclusive; colours are 0-255.\n"
                 "count-shades counts the colour at any coverage over black.\n";
    for (const auto& [name, command] : Commands())
        std::cerr << "  " << name << " " << command.Usage << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const auto command = Commands().find(argv[1]);
    if (command == Commands().end() || argc - 2 < command->second.Arguments)
        return Usage();
    if (!command->second.PictureFirst || !IsPpm(argv[2]))
        display = OpenDisplay();
    return command->second.Run(argc - 2, argv + 2);
}
