// The clock with a fault that the end-to-end suite must see: it reads
// Xft.dpi as any positive number and converts it to an int unchecked, so
// that 2147483648 wraps, and it says nothing. Linked before the platform
// library, this definition takes the place of the program's own. The case
// "Xft.dpi unusable" must fail on it (ctest e2e_resolution_wraps_must_fail).

#include "platform/PixelsPerInch.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

std::optional<int> ParsePixelsPerInch(std::string_view text) {
    const std::string value(text);
    char* end = nullptr;
    const double parsed = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !(parsed > 0)) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(parsed));
}

} // namespace platform
