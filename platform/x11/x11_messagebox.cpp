/*
 * Lays out, paints and runs a message box with a single button. The constructor wraps the text and
 * fixes every coordinate, so ShowMessageBox knows the client size before it creates the window.
 * ShowMessageBox then disables the other windows, shows the box and enters RunModal, which feeds
 * key and button events to Input and passes messages on to DispatchToHandler for painting and
 * closing. Either way ends in the closed_ flag, which RunModal tests before each message. The box
 * lives on ShowMessageBox's stack and serves as the window's handler, so its window is destroyed
 * before that function returns.
 */
#include "platform/x11/x11_messagebox.h"

#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <algorithm>
#include <functional>

namespace platform::x11 {

namespace {

using WidthOf = std::function<int(std::string_view)>;

// Layout measures with this font and Paint draws with it; if the two differed, the wrapped lines
// would no longer fit the computed client area.
const FontDesc kDialogFont{"MS Sans Serif", -11};

constexpr unsigned kIconMask = 0xF0;
constexpr int kPadding = 12;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kMinimumWidth = 180;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kBandPadding = 11;
constexpr int kLargestTextWidth = 420;

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBand = 0xF0F0F0;
constexpr ColorRef kText = 0x000000;
constexpr ColorRef kButtonFace = 0xE1E1E1;
constexpr ColorRef kButtonBorder = 0xD77800;
// Red is the lowest byte of a ColorRef: 0x2020E0 is red 0xE0 with green and blue 0x20.
constexpr ColorRef kErrorRed = 0x2020E0;

// UTF-8 bytes after the first of a character have the form 10xxxxxx: of 0xC3 0xA9 only the second
// gives 0x80 under the mask.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest head of the word that fits, but at least one character.
std::size_t FittingPrefix(std::string_view word, int maxWidth, const WidthOf& widthOf) {
    std::size_t fit = 0;
    for (std::size_t end = 1; end <= word.size(); ++end) {
        // Skips an end that would cut a multi-byte character in two.
        if (end < word.size() && IsContinuationByte(word[end])) {
            continue;
        }
        // The first whole character is taken unmeasured, so the splitting loop in WrapParagraph
        // always moves forward, even when maxWidth is narrower than one character.
        if (fit != 0 && widthOf(word.substr(0, end)) > maxWidth) {
            break;
        }
        fit = end;
    }
    return fit;
}

// Fills lines greedily and appends at least one, so an empty paragraph yields a blank line.
void WrapParagraph(std::string_view paragraph, int maxWidth, const WidthOf& widthOf,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
        std::string_view word = paragraph.substr(start, end - start);
        start = end + 1;
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // Empty words come from repeated spaces. They are joined without measuring, which keeps
        // double spaces inside a line; at the start of a line they leave it empty, so leading
        // spaces vanish.
        if (word.empty() || widthOf(candidate) <= maxWidth) {
            line = candidate;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        // Cuts full lines off an overlong word and leaves the rest to be joined by the next words:
        // at 7 pixels a character and a limit of 28, ten characters give two lines of four, and
        // two characters stay in hand.
        while (widthOf(word) > maxWidth) {
            std::size_t cut = FittingPrefix(word, maxWidth, widthOf);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = std::string(word);
    }
    lines.push_back(std::move(line));
}

// Lines break where the text has line breaks, and between words where a
// line would grow wider than maxWidth; a word wider than that is split.
std::vector<std::string> Wrap(std::string_view text, int maxWidth, const WidthOf& widthOf) {
    std::vector<std::string> lines;
    // Without this the loop would run once and return one blank line, giving an empty text a
    // height.
    if (text.empty()) {
        return lines;
    }
    std::size_t start = 0;
    // The bound includes size(), so a text that ends in a line break gets a blank last line: "a\n"
    // gives "a" and "".
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        // Takes the carriage return off a CRLF line end, so that it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        WrapParagraph(paragraph, maxWidth, widthOf, lines);
        start = end + 1;
    }
    return lines;
}

} // namespace

X11MessageBox::X11MessageBox(std::string_view text, bool errorIcon, X11Fonts& fonts,
                             int maxTextWidth)
    : errorIcon_(errorIcon) {
    Layout(fonts, maxTextWidth, text);
}

// Reads errorIcon_, which the constructor must have set by now. The fonts are used only here and
// not kept.
void X11MessageBox::Layout(X11Fonts& fonts, int maxTextWidth, std::string_view text) {
    X11Font& font = fonts.Get(kDialogFont);
    WidthOf widthOf = [&](std::string_view s) { return fonts.TextExtent(font, s).Width; };
    lines_ = Wrap(text, maxTextWidth, widthOf);
    lineHeight_ = fonts.TextExtent(font, "").Height;
    int textWidth = 0;
    for (const std::string& line : lines_) {
        textWidth = std::max(textWidth, widthOf(line));
    }
    int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
    int iconSize = errorIcon_ ? kIconSize : 0;
    // The taller of icon and text sets the height and the other is centred against it. With an
    // icon and one line of 13 pixels the content is 32 high, the text starts at 12 + 19 / 2 = 21,
    // the band at 56, and the client is 56 + 23 + 22 = 101 high.
    int contentHeight = std::max(iconSize, textHeight);
    icon_ = {kPadding, kPadding + (contentHeight - iconSize) / 2};
    text_ = {kPadding + (errorIcon_ ? kIconSize + kIconGap : 0),
             kPadding + (contentHeight - textHeight) / 2};
    bandTop_ = kPadding + contentHeight + kPadding;
    client_ = {
        std::max({text_.X + textWidth + kPadding, kMinimumWidth, kButtonWidth + 2 * kPadding}),
        bandTop_ + kButtonHeight + 2 * kBandPadding};
    int buttonLeft = (client_.Width - kButtonWidth) / 2;
    int buttonTop = bandTop_ + kBandPadding;
    button_ = {buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
}

// Data[0] holds the X event type. TranslateInput sets it to 0 for a disabled window, which matches
// no case here. Data[1] is the keysym of a key, or x of a click with y in Data[2] and the button
// in Data[3].
void X11MessageBox::Input(const Message& message) {
    switch (static_cast<int>(message.Data[0])) {
    case KeyPress:
        switch (message.Data[1]) {
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
        case XK_Escape:
            closed_ = true;
            break;
        }
        break;
    case ButtonPress:
        // A press only arms the button; the box closes when the release lands on it too, so
        // dragging off before letting go cancels the click.
        pressed_ = message.Data[3] == Button1 &&
                   OnButton(static_cast<int>(message.Data[1]), static_cast<int>(message.Data[2]));
        break;
    case ButtonRelease:
        if (pressed_ && message.Data[3] == Button1 &&
            OnButton(static_cast<int>(message.Data[1]), static_cast<int>(message.Data[2]))) {
            closed_ = true;
        }
        pressed_ = false;
        break;
    }
}

void X11MessageBox::Paint(DeviceContext& dc) {
    dc.SelectBrush({kWhite});
    dc.FillRect({0, 0, client_.Width, bandTop_});
    dc.SelectBrush({kBand});
    dc.FillRect({0, bandTop_, client_.Width, client_.Height});
    if (errorIcon_) {
        DrawIcon(dc);
    }
    dc.SelectFont(kDialogFont);
    dc.SetBkMode(BackgroundMode::Transparent);
    dc.SetTextColor(kText);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        dc.WriteText(text_.X, text_.Y + static_cast<int>(i) * lineHeight_, lines_[i]);
    }
    // Comes after the text because the label relies on the font, text colour and transparent mode
    // selected above.
    DrawButton(dc);
}

// A red disc with a white cross.
void X11MessageBox::DrawIcon(DeviceContext& dc) const {
    dc.SelectPen({kErrorRed, 1, PenStyle::Solid});
    dc.SelectBrush({kErrorRed});
    dc.Ellipse(icon_.X, icon_.Y, icon_.X + kIconSize, icon_.Y + kIconSize);
    dc.SelectPen({kWhite, 3, PenStyle::Solid});
    int low = 11;
    int high = kIconSize - 11;
    dc.MoveTo(icon_.X + low, icon_.Y + low);
    dc.LineTo(icon_.X + high, icon_.Y + high);
    dc.MoveTo(icon_.X + high, icon_.Y + low);
    dc.LineTo(icon_.X + low, icon_.Y + high);
}

void X11MessageBox::DrawButton(DeviceContext& dc) const {
    dc.SelectBrush({kButtonFace});
    dc.FillRect(button_);
    dc.SelectPen({kButtonBorder, 1, PenStyle::Solid});
    // Right and Bottom lie just outside the button, so the border runs along the last pixels
    // inside.
    int right = button_.Right - 1;
    int bottom = button_.Bottom - 1;
    dc.MoveTo(button_.Left, button_.Top);
    dc.LineTo(right, button_.Top);
    dc.LineTo(right, bottom);
    dc.LineTo(button_.Left, bottom);
    dc.LineTo(button_.Left, button_.Top);
    Size label = dc.TextExtent("OK");
    dc.WriteText(button_.Left + (kButtonWidth - label.Width) / 2,
                 button_.Top + (kButtonHeight - label.Height) / 2, "OK");
}

// Right and bottom edges are excluded, so neighbouring pixels outside the 75 by 23 button do not
// count.
bool X11MessageBox::OnButton(int x, int y) const {
    return x >= button_.Left && x < button_.Right && y >= button_.Top && y < button_.Bottom;
}

// Modal as MessageBox is: the box's own loop dispatches timers and
// repaints meanwhile, and every other window of the program is disabled.
int X11Platform::ShowMessageBox(WindowHandle owner, const std::string& text,
                                const std::string& caption, unsigned flags) {
    int maxTextWidth = std::min(kLargestTextWidth, GetScreenSize().Width / 2);
    // The mask isolates the icon field, so other bits in flags do not affect the comparison.
    X11MessageBox box(text, (flags & kIconMask) == messagebox::IconError, fonts_, maxTextWidth);
    WindowHandle parent = VisibleOwnedWindow(owner);
    WindowStyle style;
    style.Caption = caption;
    style.ClientSize = box.ClientSize();
    style.Owner = owner;
    style.TopMost = parent != 0 && Find(parent)->TopMost;
    style.MinimizeBox = false;
    style.MaximizeBox = false;
    style.Sizeable = false;
    WindowHandle handle = CreateFormWindow(style, box);
    // Type, owner hint and position are set before ShowWindow, so the window manager finds them
    // when the window is mapped.
    MakeDialog(*Find(handle), parent);
    MoveFrame(*Find(handle), CenteredOn(parent, GetWindowSize(handle)));
    // Holds only windows that were enabled until now; one already disabled, say by an outer box,
    // stays so afterwards.
    std::vector<WindowHandle> disabled = DisableAllBut(handle);
    ShowWindow(handle, ShowCommand::Normal);
    Activate(*Find(handle));
    RunModal(box, handle);
    DestroyWindow(handle);
    for (WindowHandle window : disabled) {
        // Looked up again by handle, since a timer or paint handler may have destroyed the window
        // while the box was open.
        if (X11Window* record = Find(window)) {
            record->Enabled = true;
        }
    }
    if (X11Window* window = Find(parent); window != nullptr && window->Visible) {
        Activate(*window);
    }
    return messagebox::IdOk;
}

void X11Platform::RunModal(X11MessageBox& box, WindowHandle handle) {
    while (!box.Closed()) {
        Message message;
        if (!TakeMessage(message)) {
            WaitMessage();
            continue;
        }
        // A quit ends the box and goes on to the caller's loop.
        if (message.Kind == MessageKind::Quit) {
            // TakeMessage cleared the quit when it handed it over, so it must be posted again to
            // reach the outer loop.
            PostQuitMessage(static_cast<int>(message.Param));
            return;
        }
        if (message.Window == handle && message.Kind == MessageKind::Other) {
            box.Input(message);
        }
        DispatchToHandler(message);
    }
}

// The owner passed is the hidden application window; the box belongs on
// top of the window of it that the user sees.
WindowHandle X11Platform::VisibleOwnedWindow(WindowHandle owner) {
    if (X11Window* window = Find(owner); window != nullptr && window->Visible) {
        return owner;
    }
    // Dialogs are passed over, so another open box is not picked as parent. A result of 0 means
    // that there is no parent.
    for (auto& [handle, window] : windows_) {
        if (window->Owner == owner && window->Visible && !window->Dialog) {
            return handle;
        }
    }
    return 0;
}

// The frame's corner, in the root's coordinates: centred on the parent's
// client area, or else on the primary monitor, and kept on the monitor of
// that centre.
Point X11Platform::CenteredOn(WindowHandle parent, Size outer) {
    std::vector<Rect> monitors = Monitors(display_, root_);
    const Rect& primary = monitors.front();
    Point centre{(primary.Left + primary.Right) / 2, (primary.Top + primary.Bottom) / 2};
    if (X11Window* window = Find(parent)) {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, window->Xid, root_, 0, 0, &x, &y, &child);
        centre = {x + window->Client.Width / 2, y + window->Client.Height / 2};
    }
    Rect area = MonitorAt(monitors, centre);
    // The inner max keeps clamp's upper bound from falling below its lower one when the box is
    // larger than the monitor; the box then starts at the left or top edge. On a monitor from 0 to
    // 1920, a box 200 wide centred at 1900 moves from 1800 to 1720.
    return {std::clamp(centre.X - outer.Width / 2, area.Left,
                       std::max(area.Left, area.Right - outer.Width)),
            std::clamp(centre.Y - outer.Height / 2, area.Top,
                       std::max(area.Top, area.Bottom - outer.Height))};
}

void X11Platform::MakeDialog(X11Window& box, WindowHandle parent) {
    box.Dialog = true;
    SetInitialStates(box, false);
    box.Type = atoms_.NetWmWindowTypeDialog;
    XChangeProperty(display_, box.Xid, atoms_.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&box.Type), 1);
    box.TransientFor = static_cast<::Window>(parent);
    if (parent != 0) {
        XSetTransientForHint(display_, box.Xid, box.TransientFor);
    }
    box.Background = colors_.Get(kWhite).pixel;
    XSetWindowBackground(display_, box.Xid, box.Background);
    // XSelectInput replaces the whole mask, so the events for painting, resizing and frame extents
    // are listed along with the keys and buttons that Input needs.
    box.EventMask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask |
                    ButtonPressMask | ButtonReleaseMask;
    XSelectInput(display_, box.Xid, box.EventMask);
}

std::vector<WindowHandle> X11Platform::DisableAllBut(WindowHandle keep) {
    std::vector<WindowHandle> disabled;
    for (auto& [handle, window] : windows_) {
        if (handle != keep && window->Enabled) {
            window->Enabled = false;
            disabled.push_back(handle);
        }
    }
    return disabled;
}

} // namespace platform::x11
