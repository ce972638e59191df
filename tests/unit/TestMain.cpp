#include <cstdio>
#include <gtest/gtest.h>

#include "vcl/FloatingPoint.h"

// The program sets the x87 mode before anything else runs; so do the tests.
int main(int argc, char** argv) {
    if (!SetExtendedPrecision()) {
        std::fprintf(stderr, "unit_tests: the floating-point unit does not round to nearest\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
