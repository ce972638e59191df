#pragma once

// The program's resources (the form text, the icon art) compiled into the
// executable, for the backends whose system has no resource section of its
// own. The build generates the table from the sources in window/.

#include <optional>
#include <string_view>

namespace platform {

struct EmbeddedResource {
    std::string_view Name;
    std::string_view Data;
};

std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

} // namespace platform
