#include <fstream>

#include "NullFixture.h"
#include "SourceFile.h"
#include "tests/sweep/HandSweep.h"

namespace {

class HandSweepTest : public NullTest {};

// Every second of the day at four sizes against the x86-64 build's lines:
// a hand end or a numeral that moves by a pixel on another architecture, or
// after a change of the arithmetic, shows here with its size and hour.
TEST_F(HandSweepTest, EveryHandEndAsOnX8664) {
    std::ifstream file(std::string(SourceDir()) + "/tests/sweep/HandSweep.txt");
    ASSERT_TRUE(file) << "cannot read tests/sweep/HandSweep.txt";
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) {
        expected.push_back(line);
    }
    const std::vector<std::string> lines = HandSweep(Null, false);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]);
    }
}

} // namespace
