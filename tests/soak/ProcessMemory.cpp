/*
 * Takes the resident size from the kernel's status text and heap use from malloc's own counters.
 */
#include "ProcessMemory.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace soak {

long ResidentKilobytes() {
    char text[4096];
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) {
        return -1;
    }
    text[length] = '\0';
    const char* line = std::strstr(text, "\nVmRSS:");
    // Seven characters cover the newline and "VmRSS:"; strtol skips the blanks that follow.
    return line != nullptr ? std::strtol(line + 7, nullptr, 10) : -1;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out mmapped blocks, which hblkhd counts.
    return info.uordblks + info.hblkhd;
}

} // namespace soak
