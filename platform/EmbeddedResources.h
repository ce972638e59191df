#pragma once

// The program's resources (the form text, the icon art) compiled into the
// executable, for the backends whose system has no resource section of its
// own. The build generates the table from the sources in window/, and the
// window layer, which owns them, links it.

#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct EmbeddedResource {
    std::string_view Name;
    std::string_view Data;
};

// Hands the table over as the program starts, before main; the table lives
// as long as the program.
class EmbeddedResourceRegistration {
public:
    explicit EmbeddedResourceRegistration(std::span<const EmbeddedResource> table) noexcept;
};

// In the registered table; nothing when no table was linked.
std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

} // namespace platform
