#include "platform/PixelsPerInch.h"

#include <charconv>
#include <cmath>

namespace platform {

std::optional<int> ParsePixelsPerInch(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // NaN fails every comparison; the bounds come before any conversion,
    // so that no value out of range reaches an integer.
    if (error != std::errc() || stop != end || !(value >= 0.5 && value < kMaxPixelsPerInch + 0.5)) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(value));
}

} // namespace platform
