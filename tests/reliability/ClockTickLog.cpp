// The clock as the program runs it, on the X server named by DISPLAY, with
// one line on standard output after each tick has drawn the face:
//
//   tick <monotonic milliseconds> <local time hh:mm:ss.zzz>
//
// The drivers beside it read these lines to see when ticks come and which
// time they show; the window itself is looked at from outside.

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

int Run() {
    const TVclRuntime runtime;
    Application->Initialize();
    Application->CreateForm(Form1);
    LogTicksOf(*Form1->Timer1);
    Application->Run();
    return 0;
}

} // namespace

int main() { return RunOnBackend("clock_tick_log", Run); }
