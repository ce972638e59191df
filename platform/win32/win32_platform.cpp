/*
 * Opens and closes the Windows backend and answers its questions about the system: resolution,
 * screen size, start-up command, executable path, resources and icon. Initialize stores the module
 * handle and the resolution that later calls use, so it has to run before them. The list of window
 * records is the shared state: Forget takes a record out together with its timers, and the
 * destructor runs until the list is empty. An icon is built from two temporary bitmaps, then
 * handed to the windows while the backend keeps ownership of it.
 */
#include "platform/win32/win32_platform.h"

#include "platform/Backend.h"
#include "platform/PixelsPerInch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

std::unique_ptr<Platform> OpenBackend(std::string& error) {
    auto backend = std::make_unique<win32::Win32Platform>();
    // On failure the unique_ptr destroys the backend, so the destructor also has to cope with one
    // that has no windows and no icon.
    if (!backend->Initialize(error)) {
        return nullptr;
    }
    return backend;
}

namespace win32 {

namespace {

// The system's resolution, which stays for the whole run of a program that
// is aware of it (the manifest says so); an unusable one (a LogPixels value
// set by hand in the registry reaches the program as it stands) is
// reported, and the default taken.
int SystemPixelsPerInch() {
    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    if (IsUsablePixelsPerInch(pixelsPerInch)) {
        return pixelsPerInch;
    }
    std::fprintf(stderr,
                 "clock: the system's resolution of %d pixels per inch is none from 1 to %d; "
                 "using %d\n",
                 pixelsPerInch, kMaxPixelsPerInch, kDefaultPixelsPerInch);
    return kDefaultPixelsPerInch;
}

} // namespace

bool Win32Platform::Initialize(std::string& error) {
    instance_ = ::GetModuleHandleA(nullptr);
    pixelsPerInch_ = SystemPixelsPerInch();
    return RegisterWindowClasses(instance_, error);
}

Win32Platform::~Win32Platform() {
    ReleaseDeviceContexts(nullptr);
    // Destroying the application window destroys the windows it owns; the
    // others go one by one. Each destruction removes its record.
    if (applicationWindow_ != nullptr) {
        ::DestroyWindow(applicationWindow_);
    }
    while (!windows_.empty()) {
        Win32Window* last = windows_.back().get();
        // A window that cannot be destroyed leaves its record in place; without Forget the loop
        // would never end.
        if (!::DestroyWindow(last->Handle)) {
            Forget(last);
        }
    }
    if (icon_ != nullptr) {
        ::DestroyIcon(icon_);
    }
    // Comes last, since Windows does not unregister a class while a window of it exists.
    UnregisterWindowClasses(instance_);
}

// The first record that has both a handler and an owner window; null when there is none.
HWND Win32Platform::MainWindow() const {
    for (const auto& window : windows_) {
        if (window->Handler != nullptr && ::GetWindow(window->Handle, GW_OWNER) != nullptr) {
            return window->Handle;
        }
    }
    return nullptr;
}

// Compares addresses only, so a window that is not in the list is ignored.
void Win32Platform::Forget(Win32Window* window) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const auto& entry) { return entry.get() == window; });
    if (found == windows_.end()) {
        return;
    }
    if ((*found)->Handle == applicationWindow_) {
        applicationWindow_ = nullptr;
    }
    // The handle is read from the record, so the timers go before erase, which frees it. A timer
    // left behind would still come due for a window that is gone.
    deadlineTimers_.KillAll(ToHandle((*found)->Handle));
    windows_.erase(found);
}

Size Win32Platform::GetScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

int Win32Platform::GetLogicalPixelsPerInch() { return pixelsPerInch_; }

// The start-up show command is passed on as Windows gives it.
static_assert(startup::ShowMaximized == SW_SHOWMAXIMIZED &&
              startup::ShowMinNoActive == SW_SHOWMINNOACTIVE &&
              startup::ShowDefault == SW_SHOWDEFAULT);

int Win32Platform::GetStartupShowCommand() {
    STARTUPINFOA info{};
    info.cb = sizeof(info);
    ::GetStartupInfoA(&info);
    // wShowWindow has a meaning only when the flag is set.
    return (info.dwFlags & STARTF_USESHOWWINDOW) != 0 ? info.wShowWindow : startup::ShowDefault;
}

std::string Win32Platform::GetExecutablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut off and the buffer's size returned, so only a smaller
        // length is complete. A path of 300 characters gives 260 at first, then 300 in a buffer of
        // 520. A failure gives 0 and so an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::optional<std::string_view> Win32Platform::FindResourceBytes(std::string_view name) {
    // A string_view need not end in a null character, which FindResourceA requires.
    const std::string resourceName(name);
    HRSRC resource = ::FindResourceA(instance_, resourceName.c_str(), RT_RCDATA);
    if (resource == nullptr) {
        return std::nullopt;
    }
    HGLOBAL loaded = ::LoadResource(instance_, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // The view points into the loaded module, so nothing is copied or has to be freed. The length
    // comes from the resource, and zero bytes may occur in the data.
    return std::string_view(static_cast<const char*>(bytes), ::SizeofResource(instance_, resource));
}

void Win32Platform::SetApplicationIcon(const IconImage& icon) {
    HICON made = CreateIconFromImage(icon);
    // An image that makes no icon leaves the present one in use.
    if (made == nullptr) {
        return;
    }
    for (const auto& window : windows_) {
        if (window->Handle == applicationWindow_ || window->Handler != nullptr) {
            ::SendMessageA(window->Handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
            ::SendMessageA(window->Handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
        }
    }
    // The old icon goes only after the windows have the new one, so that none is left with a
    // destroyed handle.
    if (icon_ != nullptr) {
        ::DestroyIcon(icon_);
    }
    icon_ = made;
}

namespace {

// A top-down 32-bit DIB section with the image's pixels, alpha included.
HBITMAP CreateColorBitmap(const IconImage& image) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = image.Width;
    header.bV5Height = -image.Height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // The masks describe pixels of the form 0xAARRGGBB.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        // Rows of 32-bit pixels have no padding, so one copy fills the bitmap. The size was
        // checked in CreateIconFromImage.
        std::memcpy(bits, image.Pixels.data(), image.Pixels.size() * sizeof(std::uint32_t));
    }
    return bitmap;
}

// A monochrome mask, 1 where the image is transparent, rows padded to
// 16 bits as CreateBitmap takes them.
HBITMAP CreateMaskBitmap(const IconImage& image) {
    // Bytes a row: a width of 16 gives 31 / 16 * 2 = 2, a width of 20 gives 35 / 16 * 2 = 4.
    const int stride = (image.Width + 15) / 16 * 2;
    std::vector<unsigned char> bits(static_cast<std::size_t>(stride) * image.Height, 0);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            if ((image.Pixels[static_cast<std::size_t>(y) * image.Width + x] >> 24) == 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of
                // the row. A pixel with any alpha at all stays 0.
                bits[static_cast<std::size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
            }
        }
    }
    return ::CreateBitmap(image.Width, image.Height, 1, 1, bits.data());
}

} // namespace

HICON CreateIconFromImage(const IconImage& image) {
    // Both bitmap builders read Pixels by width and height without a check of their own, so a
    // mismatch has to stop here.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height) {
        return nullptr;
    }
    HBITMAP color = CreateColorBitmap(image);
    HBITMAP mask = CreateMaskBitmap(image);
    HICON icon = nullptr;
    if (color != nullptr && mask != nullptr) {
        // TRUE makes an icon and not a cursor, so the hotspot of 0, 0 is ignored.
        // CreateIconIndirect copies both bitmaps, which is why they are deleted whether or not it
        // succeeds.
        ICONINFO info{TRUE, 0, 0, mask, color};
        icon = ::CreateIconIndirect(&info);
    }
    ::DeleteObject(color);
    ::DeleteObject(mask);
    return icon;
}

} // namespace win32

} // namespace platform
