#include "SoakSample.h"

#include "ProcessMemory.h"

#include <cstdio>

namespace soak {

namespace {

// Resident memory moves by whole pages for reasons outside the program:
// the kernel may fault in a page of a shared library or of the stack that
// the first ticks had not touched yet. Sixteen pages allow for that; one
// leaked allocation per tick (32 bytes at least) exceeds them within
// 2,100 ticks.
constexpr long kResidentSlackKb = 64;
// The heap is exact but for a container that grows its capacity once more
// after the first thousand ticks; one leaked allocation per tick exceeds
// this within 130 ticks.
constexpr std::size_t kHeapSlackBytes = 4096;

void PrintHeader() {
    std::printf("%9s %9s %12s", "tick", "VmRSS kB", "heap bytes");
    for (std::size_t i = 0; i < kXResourceKinds; ++i) {
        std::printf(" %9s", NameOf(static_cast<XResourceKind>(i)));
    }
    std::printf(" %12s\n", "pixmap bytes");
}

void PrintRow(const SoakSample& sample) {
    std::printf("%9ld %9ld %12zu", sample.Tick, sample.ResidentKb, sample.HeapBytes);
    for (long count : sample.Resources.ByKind) {
        std::printf(" %9ld", count);
    }
    std::printf(" %12lu\n", sample.Resources.PixmapBytes);
}

int CompareResources(const SoakSample& first, const SoakSample& later) {
    int growth = 0;
    for (std::size_t i = 0; i < kXResourceKinds; ++i) {
        if (later.Resources.ByKind[i] != first.Resources.ByKind[i]) {
            std::printf("FAIL  %s: %ld at tick %ld, %ld at tick %ld\n",
                        NameOf(static_cast<XResourceKind>(i)), first.Resources.ByKind[i],
                        first.Tick, later.Resources.ByKind[i], later.Tick);
            ++growth;
        }
    }
    if (later.Resources.PixmapBytes != first.Resources.PixmapBytes) {
        std::printf("FAIL  pixmap bytes: %lu at tick %ld, %lu at tick %ld\n",
                    first.Resources.PixmapBytes, first.Tick, later.Resources.PixmapBytes,
                    later.Tick);
        ++growth;
    }
    return growth;
}

int CompareMemory(const SoakSample& first, const SoakSample& last) {
    int growth = 0;
    if (last.ResidentKb > first.ResidentKb + kResidentSlackKb) {
        std::printf("FAIL  VmRSS grew by %ld kB from tick %ld to tick %ld (slack %ld kB)\n",
                    last.ResidentKb - first.ResidentKb, first.Tick, last.Tick, kResidentSlackKb);
        ++growth;
    }
    if (last.HeapBytes > first.HeapBytes + kHeapSlackBytes) {
        std::printf("FAIL  the heap grew by %zu bytes from tick %ld to tick %ld (slack %zu)\n",
                    last.HeapBytes - first.HeapBytes, first.Tick, last.Tick, kHeapSlackBytes);
        ++growth;
    }
    return growth;
}

} // namespace

SoakSample TakeSample(long tick, XResourceProbe& probe, unsigned long client) {
    SoakSample sample;
    sample.Tick = tick;
    sample.HeapBytes = HeapInUse();
    sample.ResidentKb = ResidentKilobytes();
    sample.ResourcesRead = probe.Count(client, sample.Resources);
    return sample;
}

void PrintTable(std::span<const SoakSample> samples) {
    PrintHeader();
    for (const SoakSample& sample : samples) {
        PrintRow(sample);
    }
}

int CountGrowth(std::span<const SoakSample> samples) {
    int growth = 0;
    for (const SoakSample& later : samples.subspan(1)) {
        growth += CompareResources(samples.front(), later);
    }
    return growth + CompareMemory(samples.front(), samples.back());
}

} // namespace soak
