#pragma once

#include <string>

// The root of the checkout that the tests were built from.
const char* SourceDir();

// A file of the source tree, byte for byte; empty if it cannot be read.
std::string ReadSourceFile(const std::string& path);
