#include "platform/EmbeddedResources.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream file(std::string(CLOCK_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The table that the window links is registered before main and holds each
// source byte for byte under its name.
TEST(EmbeddedResources, TheWindowsTableHoldsEachSourceByteForByte) {
    struct Case {
        const char* Name;
        const char* Source;
    };
    for (const Case c :
         {Case{"TFORM1", "window/Unit1.dfm"}, Case{"MAINICON", "window/MainIcon.txt"}}) {
        const std::string expected = ReadSource(c.Source);
        ASSERT_FALSE(expected.empty()) << c.Source << " not found under " << CLOCK_SOURCE_DIR;
        const auto found = platform::FindEmbeddedResource(c.Name);
        ASSERT_TRUE(found.has_value()) << c.Name;
        EXPECT_EQ(*found, expected) << c.Name;
    }
}

TEST(EmbeddedResources, NamesMatchWhole) {
    for (const char* name : {"TFORM2", "tform1", "TFORM", "TFORM1 ", ""}) {
        EXPECT_FALSE(platform::FindEmbeddedResource(name).has_value()) << '"' << name << '"';
    }
}
