#include "platform/x11/x11_offscreen.h"

namespace platform::x11 {

XImage* DrawAndRead(Display* display, unsigned width, unsigned height, unsigned long background,
                    const std::function<bool(Pixmap, GC)>& draw) {
    const int screen = DefaultScreen(display);
    Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), width, height,
                                  static_cast<unsigned>(DefaultDepth(display, screen)));
    XGCValues values{};
    values.graphics_exposures = False;
    values.foreground = background;
    GC gc = XCreateGC(display, pixmap, GCGraphicsExposures | GCForeground, &values);
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XImage* image = nullptr;
    if (draw(pixmap, gc)) {
        image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    }
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return image;
}

} // namespace platform::x11
