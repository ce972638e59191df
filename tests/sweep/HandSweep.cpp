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

// A reading whose samples all fall in second T of the day.
double ReadingAt(platform::null::NullPlatform& Null, double (*Reading)(), int T) {
    Null.Times.clear();
    Null.Times.push_back({2026, 12, 18, T / 3600, T / 60 % 60, T % 60, 0});
    return Reading();
}

// Each hand as DrawClockFace places it, at every second of the day. The
// minute reading depends on the minute and second alone, and the second
// reading on the second: those hands are taken once for each of their
// readings, and the hour hand for every second.
class THandTable {
public:
    THandTable(platform::null::NullPlatform& Null, TSweepSize Size)
        : FCenterX(Size.Width / 2), FCenterY(Size.Height / 2) {
        for (int t = 0; t < 3600; ++t) {
            FMinute[static_cast<std::size_t>(t)] =
                HandEnd(MinuteStep, ReadingAt(Null, MinutePosition, t), (2 * FCenterX) / 3,
                        FCenterX, FCenterY);
        }
        for (int t = 0; t < 60; ++t) {
            FSecond[static_cast<std::size_t>(t)] =
                HandEnd(MinuteStep, ReadingAt(Null, SecondPosition, t), (4 * FCenterX) / 5,
                        FCenterX, FCenterY);
        }
    }

    std::array<TFacePoint, 3> At(double HourReading, int T) const {
        return {HandEnd(HourStep, HourReading, FCenterX / 3, FCenterX, FCenterY),
                FMinute[static_cast<std::size_t>(T % 3600)],
                FSecond[static_cast<std::size_t>(T % 60)]};
    }

private:
    int FCenterX;
    int FCenterY;
    std::array<TFacePoint, 3600> FMinute{};
    std::array<TFacePoint, 60> FSecond{};
};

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

namespace {

constexpr std::size_t Sizes = std::size(SweepSizes);

std::string PointText(TFacePoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }

// The hands of every second, handed to Visit with the second and the size's
// index.
template <typename Visitor> void EverySecond(platform::null::NullPlatform& Null, Visitor Visit) {
    std::vector<THandTable> tables;
    for (const TSweepSize size : SweepSizes) {
        tables.emplace_back(Null, size);
    }
    for (int t = 0; t < 24 * 3600; ++t) {
        const double hour = ReadingAt(Null, HourPosition, t);
        for (std::size_t k = 0; k < Sizes; ++k) {
            Visit(t, k, tables[k].At(hour, t));
        }
    }
}

} // namespace

std::vector<std::string> HandSweep(platform::null::NullPlatform& Null, bool Full) {
    std::vector<std::string> lines;
    for (const TSweepSize size : SweepSizes) {
        lines.push_back(NumeralsLine(size));
    }
    if (Full) {
        EverySecond(Null, [&](int t, std::size_t k, const std::array<TFacePoint, 3>& hands) {
            lines.push_back(SizeName(SweepSizes[k]) + " " + std::to_string(t) + " " +
                            PointText(hands[0]) + " " + PointText(hands[1]) + " " +
                            PointText(hands[2]));
        });
        return lines;
    }
    std::array<std::array<TDigest, 3>, Sizes> digests{};
    EverySecond(Null, [&](int t, std::size_t k, const std::array<TFacePoint, 3>& hands) {
        for (std::size_t hand = 0; hand < hands.size(); ++hand) {
            digests[k][hand].Add(hands[hand].X);
            digests[k][hand].Add(hands[hand].Y);
        }
        // The last second of each hour closes the hour's line.
        if (t % 3600 == 3599) {
            std::string line = SizeName(SweepSizes[k]) + " hour " + std::to_string(t / 3600);
            for (const TDigest& digest : digests[k]) {
                line += " " + Hex(digest.Value);
            }
            lines.push_back(line);
            digests[k] = {};
        }
    });
    return lines;
}
