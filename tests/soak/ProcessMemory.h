#pragma once

// What the process holds in memory, read without allocating, so that taking
// a figure does not change the next one.

#include <cstddef>

namespace soak {

// VmRSS from /proc/self/status, in kilobytes; -1 when it cannot be read.
long ResidentKilobytes();

// Bytes handed out by malloc and not yet freed, mmapped blocks included.
std::size_t HeapInUse();

} // namespace soak
