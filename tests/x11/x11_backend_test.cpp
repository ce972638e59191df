// Opening the backend and what it reads of the system: the display, the
// resolution, the local time, and the loss of the server.
#include "X11TestSupport.h"

#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <unistd.h>

namespace platform {
// How a failing comparison prints the time.
void PrintTo(const LocalTime& t, std::ostream* out) {
    *out << t.Year << '-' << t.Month << '-' << t.Day << ' ' << t.Hour << ':' << t.Minute << ':'
         << t.Second << '.' << t.Milliseconds;
}
} // namespace platform

namespace x11test {
namespace {

// Sets an environment variable for the scope, then puts back the old value.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(OpenBackendTest, FailsWithAOneLineReasonWithoutADisplay) {
    std::string unused = "/tmp/.X11-unix/X4242";
    ASSERT_NE(access(unused.c_str(), F_OK), 0) << "display :4242 exists here";
    {
        ScopedEnvironment display("DISPLAY", ":4242");
        std::string error;
        EXPECT_EQ(platform::OpenBackend(error), nullptr);
        EXPECT_EQ(error,
                  "cannot open the X display \":4242\" (is an X server running and DISPLAY set?)");
    }
    {
        ScopedEnvironment display("DISPLAY", ":4242\n\x1b[2J");
        std::string error;
        EXPECT_EQ(platform::OpenBackend(error), nullptr);
        EXPECT_EQ(error, "cannot open the X display \":4242\\n\\x1b[2J\" (is an X server running "
                         "and DISPLAY set?)");
    }
    {
        ScopedEnvironment display("DISPLAY", nullptr);
        std::string error;
        EXPECT_EQ(platform::OpenBackend(error), nullptr);
        EXPECT_NE(error.find("cannot open the X display"), std::string::npos);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

struct DpiCase {
    const char* Resources; // null: no RESOURCE_MANAGER at all
    int PixelsPerInch;
    // The value as the one line on standard error names it; null: no line.
    const char* Echoed = nullptr;
};

void PrintTo(const DpiCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Resources != nullptr ? c.Resources : "no RESOURCE_MANAGER");
}

class PixelsPerInchTest : public BackendTest, public ::testing::WithParamInterface<DpiCase> {
protected:
    void SetUp() override {} // each case opens after setting the resources
    void TearDown() override {
        if (probe_ != nullptr) {
            XDeleteProperty(probe_, DefaultRootWindow(probe_), XA_RESOURCE_MANAGER);
            XSync(probe_, False);
        }
        BackendTest::TearDown();
    }
};

TEST_P(PixelsPerInchTest, ComesFromXftDpiRounded) {
    probe_ = XOpenDisplay(SharedDisplay().c_str());
    ASSERT_NE(probe_, nullptr);
    Window root = DefaultRootWindow(probe_);
    if (GetParam().Resources != nullptr) {
        std::string resources = GetParam().Resources;
        XChangeProperty(probe_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
    } else {
        XDeleteProperty(probe_, root, XA_RESOURCE_MANAGER);
    }
    XSync(probe_, False);
    XCloseDisplay(probe_);
    probe_ = nullptr;
    ::testing::internal::CaptureStderr();
    Open(SharedDisplay());
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (GetParam().Echoed == nullptr) {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_EQ(said, std::string("clock: Xft.dpi \"") + GetParam().Echoed +
                            "\" is no resolution from 1 to 9600 pixels per inch; using 96\n");
    }
    EXPECT_EQ(P().GetLogicalPixelsPerInch(), GetParam().PixelsPerInch);
    EXPECT_EQ(P().GetLogicalPixelsPerInch(), GetParam().PixelsPerInch) << "asked again";
}

INSTANTIATE_TEST_SUITE_P(Resources, PixelsPerInchTest,
                         ::testing::Values(DpiCase{nullptr, 96}, DpiCase{"Xft.antialias:\t1\n", 96},
                                           DpiCase{"Xft.dpi:\t120\n", 120},
                                           DpiCase{"Xft.hinting: 1\nXft.dpi: 143.6\n", 144},
                                           DpiCase{"Xft.dpi: +120\t \n", 120},
                                           DpiCase{"Xft.dpi: 0.5\n", 1},
                                           DpiCase{"Xft.dpi: 9600.4\n", 9600}));
// What no screen has, what is no number and what would overflow the
// scaling; Xrm makes a newline of the value's "\n".
INSTANTIATE_TEST_SUITE_P(
    Unusable, PixelsPerInchTest,
    ::testing::Values(DpiCase{"Xft.dpi: 2147483648\n", 96, "2147483648"},
                      DpiCase{"Xft.dpi: inf\n", 96, "inf"}, DpiCase{"Xft.dpi: nan\n", 96, "nan"},
                      DpiCase{"Xft.dpi: -96\n", 96, "-96"}, DpiCase{"Xft.dpi: 0\n", 96, "0"},
                      DpiCase{"Xft.dpi: 0.4\n", 96, "0.4"},
                      DpiCase{"Xft.dpi: 1e400\n", 96, "1e400"},
                      DpiCase{"Xft.dpi: 9600.5\n", 96, "9600.5"},
                      DpiCase{"Xft.dpi: 120abc\n", 96, "120abc"}, DpiCase{"Xft.dpi:\n", 96, ""},
                      DpiCase{"Xft.dpi: 1\x1b[2J\\n\n", 96, "1\\x1b[2J\\n"}));

class ProcessTest : public BackendTest {};

TEST_F(ProcessTest, ExecutablePathIsThisProgram) {
    std::string path = P().GetExecutablePath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "x11_backend_tests");
    EXPECT_EQ(P().GetStartupShowCommand(), platform::startup::ShowDefault);
}

int MinutesOfDay(const platform::LocalTime& t) { return t.Hour * 60 + t.Minute; }

// The fields of the zone in TZ, five hours east of UTC, to the millisecond.
// A change of the zone while the clock runs is the business of
// tests/reliability/run_zone_change.sh.
TEST_F(ProcessTest, LocalTimeIsThatOfTheZone) {
    ScopedEnvironment zone("TZ", "XYZ-5");
    platform::LocalTime east = P().GetLocalTime();
    std::time_t now = std::time(nullptr) + std::time_t{5} * 60 * 60;
    std::tm expected{};
    gmtime_r(&now, &expected);
    EXPECT_EQ(east.Year, expected.tm_year + 1900);
    EXPECT_EQ(east.Month, expected.tm_mon + 1);
    EXPECT_EQ(east.Day, expected.tm_mday);
    EXPECT_NEAR(MinutesOfDay(east), expected.tm_hour * 60 + expected.tm_min, 1);
    EXPECT_GE(east.Milliseconds, 0);
    EXPECT_LT(east.Milliseconds, 1000);
}

// The local time at instants the system clock is held at (the tests' wall
// clock, tests/wallclock, linked into this program): the leap second of a
// right/ zone, which the C library names 23:59:60, and times that 32 bits
// of seconds cannot hold.
struct HeldTimeCase {
    const char* Zone;
    const char* Instant; // seconds since the epoch, as CLOCK_FAKE_TIME takes them
    platform::LocalTime Expected;
};

void PrintTo(const HeldTimeCase& held, std::ostream* out) {
    *out << held.Zone << " at " << held.Instant;
}

class HeldTimeTest : public BackendTest, public ::testing::WithParamInterface<HeldTimeCase> {};

TEST_P(HeldTimeTest, LocalTimeIsThatOfTheZone) {
    ScopedEnvironment zone("TZ", GetParam().Zone);
    ScopedEnvironment held("CLOCK_FAKE_TIME", GetParam().Instant);
    EXPECT_EQ(P().GetLocalTime(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, HeldTimeTest,
    ::testing::Values(HeldTimeCase{"right/UTC", "1483228825.250", {2016, 12, 31, 23, 59, 59, 250}},
                      // 23:59:60: held at 59, as Windows has it
                      HeldTimeCase{"right/UTC", "1483228826.750", {2016, 12, 31, 23, 59, 59, 750}},
                      HeldTimeCase{"right/UTC", "1483228827", {2017, 1, 1, 0, 0, 0, 0}},
                      HeldTimeCase{"UTC", "2147483660", {2038, 1, 19, 3, 14, 20, 0}},
                      HeldTimeCase{"UTC", "4294967300", {2106, 2, 7, 6, 28, 20, 0}},
                      HeldTimeCase{"UTC", "253402300799.999", {9999, 12, 31, 23, 59, 59, 999}}));

// The process must neither hang nor spin when the server goes away; it says
// so and exits with 1.
TEST(LostConnectionDeathTest, ReportsAndExits) {
    auto run = [] {
        alarm(20); // a hang ends in SIGALRM, not in the expected exit
        XvfbServer server;
        if (!server.Start().empty()) {
            std::_Exit(3);
        }
        setenv("DISPLAY", server.Display().c_str(), 1);
        std::string error;
        std::unique_ptr<platform::Platform> backend = platform::OpenBackend(error);
        if (backend == nullptr) {
            std::_Exit(4);
        }
        RecordingHandler handler;
        platform::WindowStyle style;
        style.ClientSize = {50, 50};
        WindowHandle window = backend->CreateFormWindow(style, handler);
        backend->ShowWindow(window, platform::ShowCommand::Normal);
        backend->SetTimer(window, 1, 20);
        server.Kill();
        for (;;) {
            platform::Message message;
            if (backend->TakeMessage(message)) {
                backend->DispatchToHandler(message);
            } else {
                backend->WaitMessage();
            }
        }
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "^clock: lost the connection to the X server\n$");
}

} // namespace
} // namespace x11test
