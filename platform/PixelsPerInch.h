#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The resolutions that the program scales its forms by. The system's
// setting (Xft.dpi, Windows' LogPixels) is a logical resolution, 96 times
// the desktop's scale: at most 480 on Windows (500 %), and the densest
// monitors and phones stay under 1,000 pixels per inch. A hundred times 96
// is beyond every real screen, and the clock scaled by it (about 13,000
// pixels square) still fits the X protocol's 16-bit coordinates with room
// to spare; anything outside 1 to that is no resolution to scale by.
constexpr int kDefaultPixelsPerInch = 96;
constexpr int kMaxPixelsPerInch = 100 * kDefaultPixelsPerInch;

constexpr bool IsUsablePixelsPerInch(long long value) {
    return value >= 1 && value <= kMaxPixelsPerInch;
}

// A resolution written as a resource value ("120", "143.6", "1.2e2"):
// rounded to whole pixels, when it is a finite number and usable; none for
// anything else, text after the number included (trailing blanks aside).
std::optional<int> ParsePixelsPerInch(std::string_view text);

} // namespace platform
