#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text from outside (the environment, X resources, font and file names) as
// the program echoes it on standard error: tab, newline and carriage return
// as \t, \n and \r, every other control character (C0, DEL, C1) and every
// byte that is no part of a valid UTF-8 character as \xNN, so that nothing
// echoed moves the cursor or starts a terminal sequence; a backslash and a
// double quote are escaped too, so that the text reads back as it was.
std::string EscapeControls(std::string_view text);

} // namespace platform
