/*
 * Computes a * b / c through a 64-bit product, rounding halves away from zero; a zero divisor or a
 * result outside int gives -1.
 */
#include "vcl/Windows.h"

#include <cstdint>
#include <limits>

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t numerator = c < 0 ? -product : product;
    const std::int64_t magnitude = numerator < 0 ? -numerator : numerator;
    // Adds half a divisor before truncating: 7 * 1 / 2 gives (14 + 2) / 4 = 4.
    const std::int64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
    const std::int64_t result = numerator < 0 ? -rounded : rounded;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
        return -1;
    }
    return static_cast<int>(result);
}
