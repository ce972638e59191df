// Prints "held" when the monotonic clock that a program reads through the
// C library is not the kernel's (libfaketime holds it), else "kernel".
// Debian's libfaketime fakes CLOCK_MONOTONIC on some architectures only;
// where it does not, a held time holds no timer back.
#include <cstdio>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

int main() {
    timespec seen{};
    timespec kernel{};
    clock_gettime(CLOCK_MONOTONIC, &seen);
    // The kernel's own answer, past any preloaded clock_gettime; 32-bit
    // builds keep 64-bit times, which the *_time64 call fills.
#ifdef SYS_clock_gettime64
    syscall(SYS_clock_gettime64, CLOCK_MONOTONIC, &kernel);
#else
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &kernel);
#endif
    const long long apart = static_cast<long long>(seen.tv_sec) - kernel.tv_sec;
    std::puts(apart > 1 || apart < -1 ? "held" : "kernel");
    return 0;
}
