#include "platform/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <string>

#include "SourceFile.h"

// The table that the window links is registered before main and holds each
// source byte for byte under its name.
TEST(EmbeddedResources, HoldsTheFormAndTheIconArtByteForByte) {
    struct Case {
        const char* Name;
        const char* Source;
    };
    for (const Case c :
         {Case{"TFORM1", "window/Unit1.dfm"}, Case{"MAINICON", "window/MainIcon.txt"}}) {
        const std::string expected = ReadSourceFile(c.Source);
        ASSERT_FALSE(expected.empty()) << c.Source << " not found under " << SourceDir();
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
