#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A file of the source tree, byte for byte; empty if it cannot be read.
inline std::string ReadSourceFile(const std::string& path) {
    std::ifstream file(std::string(CLOCK_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
