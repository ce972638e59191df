// Runs the clock's tick on the X11 backend for strace to count: a shown
// 138 x 136 window and a 1000 ms timer whose handler samples the clock six
// times and draws a dial, twelve numerals and three hands.
//
//   strace -f -tt ./x11_tick_probe 12
#include "platform/Backend.h"
#include "tests/lib/ClockStyle.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace platform;

class Clock final : public WindowHandler {
public:
    Clock(Platform& platform, WindowHandle window, int ticks)
        : platform_(platform), window_(window), ticksLeft_(ticks) {}

    void Timer(int) override {
        DeviceContext* dc = platform_.GetDC(window_);
        if (dc == nullptr) {
            return;
        }
        dc->SelectBrush({0x000000});
        dc->SelectFont({"MS Sans Serif", -11, true});
        dc->SetTextColor(0xC0C0C0);
        dc->SetBkColor(0x000000);
        dc->SelectPen({0x808080, 3});
        dc->Ellipse(6, 6, 132, 130);
        for (int i = 1; i <= 12; ++i) {
            dc->WriteText(20 + 8 * i, 60, std::to_string(i));
        }
        const ColorRef hands[] = {0xFF0000, 0x0000FF, 0x008000};
        for (ColorRef color : hands) {
            // Two samples per hand, as the clock takes them.
            platform_.GetLocalTime();
            const LocalTime now = platform_.GetLocalTime();
            dc->SelectPen({color, color == 0x008000 ? 1 : 3});
            dc->MoveTo(69, 68);
            dc->LineTo(69 + now.Second % 40, 30);
        }
        platform_.ReleaseDC(window_, dc);
        if (--ticksLeft_ == 0) {
            platform_.PostQuitMessage(0);
        }
    }

private:
    Platform& platform_;
    WindowHandle window_;
    int ticksLeft_;
};

} // namespace

int main(int argc, char** argv) {
    std::string error;
    std::unique_ptr<Platform> platform = OpenBackend(error);
    if (platform == nullptr) {
        std::fprintf(stderr, "clock: %s\n", error.c_str());
        return 1;
    }
    WindowHandle app = platform->CreateApplicationWindow("clock");
    WindowHandler none;
    WindowHandle window = platform->CreateFormWindow(ClockStyle(app, {0, 0}), none);
    platform->ShowWindow(window, ShowCommand::Normal);
    Clock clock(*platform, window,
                argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 12);
    WindowHandle timer = platform->CreateMessageWindow(clock);
    platform->SetTimer(timer, 1, 1000);
    for (;;) {
        Message message;
        if (!platform->TakeMessage(message)) {
            platform->WaitMessage();
            continue;
        }
        if (message.Kind == MessageKind::Quit) {
            return static_cast<int>(message.Param);
        }
        platform->DispatchToHandler(message);
    }
}
