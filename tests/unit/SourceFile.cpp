#include "SourceFile.h"

#include <fstream>
#include <sstream>

// The one test source compiled with the checkout's path: the others then
// compile alike in every clone and come from the compiler cache.
const char* SourceDir() {
    return CLOCK_SOURCE_DIR;
}

std::string ReadSourceFile(const std::string& path) {
    std::ifstream file(std::string(SourceDir()) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
