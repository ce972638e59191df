#pragma once

// The factory of the backend that this build links (X11 on Linux). The
// program's entry calls it once; a null result comes with a one-line reason
// in error, for the program to print before it exits.

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace platform {

std::unique_ptr<Platform> OpenBackend(std::string& error);

} // namespace platform
