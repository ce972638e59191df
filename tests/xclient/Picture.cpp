/*
 * Takes pictures of X windows as RGB pixels, and writes and reads them as PPM files. CaptureWindow
 * and CaptureOnScreen first check that the window is viewable and settle the rectangle; Capture
 * then fetches it as one image and turns each raw pixel into a colour, through the colormap or the
 * visual's masks. The captures report failure as an empty optional, the PPM functions as a
 * message.
 */
#include "Picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <fstream>

namespace xclient {

namespace {

// Scales the bits of pixel under mask to 0..255. With mask 0xF800 the shift is 11 and max is 31,
// so a field of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131.
int Channel(unsigned long pixel, unsigned long mask) {
    // Without a set bit the loop below would never find its end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

// The colour of each cell of the window's colormap, on a visual that looks
// its pixels up there (PseudoColor at depth 8); none on a true-colour one,
// whose masks tell the colour.
std::vector<Rgb> CellColours(XDisplay* display, XWindow window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        attributes.visual->c_class == TrueColor || attributes.visual->c_class == DirectColor)
        return {};
    std::vector<XColor> cells(static_cast<std::size_t>(attributes.visual->map_entries));
    // XQueryColors looks up the pixel set in each entry and fills in its colour, so index and
    // pixel value must agree.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i].pixel = i;
    XQueryColors(display, attributes.colormap, cells.data(), static_cast<int>(cells.size()));
    std::vector<Rgb> colours;
    colours.reserve(cells.size());
    // X colours have 16 bits a channel; the high byte is kept, so 0xFFFF becomes 255.
    for (const XColor& cell : cells)
        colours.push_back({cell.red >> 8, cell.green >> 8, cell.blue >> 8});
    return colours;
}

} // namespace

std::optional<Picture> Capture(XDisplay* display, XWindow drawable, int left, int top, int width,
                               int height) {
    XImage* image = XGetImage(display, drawable, left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const std::vector<Rgb> cells = CellColours(display, drawable);
    Picture picture{width, height, {}};
    picture.Pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // On a true-colour visual cells is empty, so every pixel takes the masks.
            if (pixel < cells.size())
                picture.Pixels.push_back(cells[pixel]);
            else
                picture.Pixels.push_back({Channel(pixel, image->red_mask),
                                          Channel(pixel, image->green_mask),
                                          Channel(pixel, image->blue_mask)});
        }
    XDestroyImage(image);
    return picture;
}

std::optional<Picture> CaptureWindow(XDisplay* display, XWindow window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    return Capture(display, window, 0, 0, attributes.width, attributes.height);
}

std::optional<Picture> CaptureOnScreen(XDisplay* display, XWindow window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int originX = 0;
    int originY = 0;
    Window child = None;
    // The window's own 0, 0 in root coordinates, since its attributes give a position relative to
    // the parent.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &originX, &originY, &child);
    const int screen = XScreenNumberOfScreen(attributes.screen);
    const int x = std::max(0, originX);
    const int y = std::max(0, originY);
    // The right edge is cut first, then the left one taken off: a window 100 wide at -10 gives x 0
    // and width 90.
    const int width = std::min(originX + attributes.width, DisplayWidth(display, screen)) - x;
    const int height = std::min(originY + attributes.height, DisplayHeight(display, screen)) - y;
    // Nothing of the window lies on the screen.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return Capture(display, attributes.root, x, y, width, height);
}

std::string WritePpm(const Picture& picture, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.Width << " " << picture.Height << "\n255\n";
    for (const Rgb& p : picture.Pixels)
        file << static_cast<char>(p.R) << static_cast<char>(p.G) << static_cast<char>(p.B);
    // A failed open leaves the stream failed through the writes, so this one test covers it too.
    return file ? "" : "cannot write " + path;
}

std::string ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int max = 0;
    picture = {};
    file >> magic >> picture.Width >> picture.Height >> max;
    // Extraction stops right after the maximum; the single whitespace byte that follows must go,
    // or it would be read as the first red value.
    file.get();
    if (!file || magic != "P6" || max != 255)
        return "not a binary 8-bit PPM: " + path;
    for (int i = 0; i < picture.Width * picture.Height; ++i) {
        unsigned char rgb[3];
        file.read(reinterpret_cast<char*>(rgb), 3);
        picture.Pixels.push_back({rgb[0], rgb[1], rgb[2]});
    }
    return file ? "" : "truncated PPM: " + path;
}

} // namespace xclient
