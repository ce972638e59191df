#pragma once

// The figures of one moment of the soak, and the verdict over all of them.

#include "XResourceProbe.h"

#include <cstddef>
#include <span>

namespace soak {

struct SoakSample {
    long Tick = 0;
    long ResidentKb = 0;
    std::size_t HeapBytes = 0;
    bool ResourcesRead = false;
    XResourceCounts Resources;
};

// The figures as they stand at this tick; allocates nothing that stays.
SoakSample TakeSample(long tick, XResourceProbe& probe, unsigned long client);

void PrintTable(std::span<const SoakSample> samples);

// Compares every later sample with the first and prints each growth found.
// Returns how many figures grew.
int CountGrowth(std::span<const SoakSample> samples);

} // namespace soak
