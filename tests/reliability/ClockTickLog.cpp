// The clock as the program runs it, on the X server named by DISPLAY, with
// one line on standard output after each tick has drawn the face:
//
//   tick <monotonic milliseconds> <local time hh:mm:ss.zzz>
//
// The drivers beside it read these lines to see when ticks come and which
// time they show; the window itself is looked at from outside.
//
// Two builds of it are fixtures that run_seconds.sh must fail:
// CLOCK_TICK_LOG_OFF_THE_SECOND ticks every 999 ms from half a second after
// a boundary, as a timer that knows nothing of the wall clock's seconds;
// CLOCK_TICK_LOG_SECOND_WINDOW keeps a second window on screen, so that a
// minimised clock is never unseen and its ticks go on.

#include "tests/lib/BackendMain.h"
#include "vcl/DateTime.h"
#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"
#include "window/Unit1.h"

#include <cstdio>
#include <ctime>

namespace {

long long MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Reads the time as the face has just read it: through the backend.
void LogTick() {
    const TDecodedTime time = DecodeTime(Now());
    std::printf("tick %lld %02d:%02d:%02d.%03d\n", MonotonicMilliseconds(), time.Hour, time.Minute,
                time.Second, time.Millisecond);
    std::fflush(stdout);
}

void LogTicksOf(TTimer& timer) {
    TNotifyEvent original = timer.OnTimer();
    timer.SetOnTimer([original](TObject* Sender) {
        original(Sender);
        LogTick();
    });
}

#ifdef CLOCK_TICK_LOG_OFF_THE_SECOND
void StartOffTheSecond(TTimer& timer) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec half{now.tv_sec + (now.tv_nsec >= 500'000'000 ? 1 : 0), 500'000'000};
    clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &half, nullptr);
    timer.SetInterval(999);
}
#endif

#ifdef CLOCK_TICK_LOG_SECOND_WINDOW
void ShowSecondWindow() {
    static platform::WindowHandler idle;
    platform::WindowStyle style;
    style.Caption = "Other";
    style.Position = {0, 0};
    style.ClientSize = {40, 40};
    platform::Platform& backend = platform::Current();
    backend.ShowWindow(backend.CreateFormWindow(style, idle), platform::ShowCommand::Normal);
}
#endif

int Run() {
    const TVclRuntime runtime;
    Application->Initialize();
    Application->CreateForm(Form1);
#ifdef CLOCK_TICK_LOG_OFF_THE_SECOND
    StartOffTheSecond(*Form1->Timer1);
#endif
#ifdef CLOCK_TICK_LOG_SECOND_WINDOW
    ShowSecondWindow();
#endif
    LogTicksOf(*Form1->Timer1);
    Application->Run();
    return 0;
}

} // namespace

int main() { return RunOnBackend("clock_tick_log", Run); }
