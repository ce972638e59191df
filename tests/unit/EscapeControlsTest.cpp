/*
 * Pins what EscapeControls gives back for echoing: control characters, backslashes, double quotes
 * and bytes that are not valid UTF-8 become visible escapes, while other text passes unchanged.
 */
#include <gtest/gtest.h>

#include "platform/EscapeControls.h"

namespace {

using platform::EscapeControls;

TEST(EscapeControls, EchoesControlCharactersAsEscapes) {
    struct Row {
        // A string_view, because the row with the sv suffix begins with a NUL: as a const char* it
        // would end there and the test would see empty text.
        std::string_view Text;
        const char* Echoed;
    };
    using namespace std::string_view_literals;
    for (const Row& row : {
             Row{":0", ":0"},
             Row{"", ""},
             Row{":1\n\x1b[31mred", R"(:1\n\x1b[31mred)"},
             Row{"a\tb\rc", R"(a\tb\rc)"},
             Row{"\0\x01\x1f\x7f"sv, R"(\x00\x01\x1f\x7f)"},
             Row{R"(C:\fonts "x")", R"(C:\\fonts \"x\")"},
             // UTF-8 text passes; C1 controls (CSI is U+009B), bytes of no
             // valid character, overlong forms and surrogates do not.
             Row{"Schrift \xc3\xa9 \xe6\x96\x87 \xf0\x9f\x95\x90",
                 "Schrift \xc3\xa9 \xe6\x96\x87 \xf0\x9f\x95\x90"},
             Row{"\xc2\x9b"
                 "2J",
                 R"(\xc2\x9b2J)"},
             Row{"\x9b"
                 "2J",
                 R"(\x9b2J)"},
             Row{"\xc3", R"(\xc3)"},
             Row{"\xc0\xaf", R"(\xc0\xaf)"},
             Row{"\xed\xa0\x80", R"(\xed\xa0\x80)"},
             Row{"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
         }) {
        EXPECT_EQ(EscapeControls(row.Text), row.Echoed);
    }
}

} // namespace
