#pragma once

#include "platform/Platform.h"
#include "platform/x11/x11_fonts.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

// The standard message box: an optional error icon, the text wrapped to a
// sensible width, and one OK button. It lays itself out when constructed
// and paints through an ordinary device context; Enter, Space, Escape, a
// click on OK and the close button close it.
class X11MessageBox final : public WindowHandler {
public:
    X11MessageBox(std::string_view text, bool errorIcon, X11Fonts& fonts, int maxTextWidth);

    Size ClientSize() const { return client_; }
    bool Closed() const { return closed_; }
    // A key or click on the box, as the loop translates it.
    void Input(const Message& message);

    void Paint(DeviceContext& dc) override;
    void CloseRequested() override { closed_ = true; }

private:
    void Layout(X11Fonts& fonts, int maxTextWidth, std::string_view text);
    void DrawIcon(DeviceContext& dc) const;
    void DrawButton(DeviceContext& dc) const;
    bool OnButton(int x, int y) const;

    bool errorIcon_;
    std::vector<std::string> lines_;
    int lineHeight_ = 0;
    Point icon_;
    Point text_;
    Rect button_;
    int bandTop_ = 0;
    Size client_;
    bool pressed_ = false;
    bool closed_ = false;
};

} // namespace platform::x11
