#include "tests/sweep/HandSweep.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "clock/ClockFace.h"
#include "clock/ClockReadings.h"

namespace {

// FNV-1a over the coordinates' values, so that the digest is the same in
// every byte order.
struct TDigest {
    std::uint64_t Value = 0xCBF29CE484222325u;

    void Add(int Coordinate) {
        const auto bits = static_cast<std::uint32_t>(Coordinate);
        for (int shift = 0; shift < 32; shift += 8) {
            Value = (Value ^ ((bits >> shift) & 0xFFu)) * 0x100000001B3u;
        }
    }
};

struct TReadings {
    double Hour = 0;
    double Minute = 0;
    double Second = 0;
};

// The three readings of a tick whose six samples all fall in second T of
// the day.
TReadings ReadingsAt(platform::null::NullPlatform& Null, int T) {
    Null.Times.clear();
    Null.Times.push_back({2026, 12, 18, T / 3600, T / 60 % 60, T % 60, 0});
    TReadings r;
    r.Hour = HourPosition();
    r.Minute = MinutePosition();
    r.Second = SecondPosition();
    return r;
}

// The hands as DrawClockFace places them.
std::array<TFacePoint, 3> HandsAt(const TReadings& r, TSweepSize Size) {
    const int cx = Size.Width / 2;
    const int cy = Size.Height / 2;
    return {HandEnd(HourStep, r.Hour, cx / 3, cx, cy),
            HandEnd(MinuteStep, r.Minute, (2 * cx) / 3, cx, cy),
            HandEnd(MinuteStep, r.Second, (4 * cx) / 5, cx, cy)};
}

std::string SizeName(TSweepSize Size) {
    return std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
}

std::string NumeralsLine(TSweepSize Size) {
    std::string line = SizeName(Size) + " numerals";
    for (int i = 1; i <= 12; ++i) {
        const TFacePoint p = NumeralOrigin(i, Size.Width / 2, Size.Height / 2);
        line += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    }
    return line;
}

std::string Hex(std::uint64_t Value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Value));
    return text;
}

} // namespace

std::vector<std::string> HandSweep(platform::null::NullPlatform& Null, bool Full) {
    constexpr int Sizes = std::size(SweepSizes);
    std::vector<std::string> lines;
    for (const TSweepSize size : SweepSizes) {
        lines.push_back(NumeralsLine(size));
    }
    std::array<std::array<TDigest, 3>, Sizes> digests{};
    for (int t = 0; t < 24 * 3600; ++t) {
        const TReadings readings = ReadingsAt(Null, t);
        for (int k = 0; k < Sizes; ++k) {
            const std::array<TFacePoint, 3> hands = HandsAt(readings, SweepSizes[k]);
            std::string line = Full ? SizeName(SweepSizes[k]) + " " + std::to_string(t) : "";
            for (std::size_t hand = 0; hand < hands.size(); ++hand) {
                digests[k][hand].Add(hands[hand].X);
                digests[k][hand].Add(hands[hand].Y);
                line +=
                    Full ? " " + std::to_string(hands[hand].X) + "," + std::to_string(hands[hand].Y)
                         : "";
            }
            if (Full) {
                lines.push_back(line);
            }
        }
        if (!Full && t % 3600 == 3599) {
            for (int k = 0; k < Sizes; ++k) {
                std::string line = SizeName(SweepSizes[k]) + " hour " + std::to_string(t / 3600);
                for (TDigest& digest : digests[k]) {
                    line += " " + Hex(digest.Value);
                    digest = TDigest{};
                }
                lines.push_back(line);
            }
        }
    }
    return lines;
}
