#include <gtest/gtest.h>

#include "vcl/FloatingPoint.h"

// The program sets the x87 mode before anything else runs; so do the tests.
int main(int argc, char** argv) {
    SetExtendedPrecision();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
