/*
 * Keeps one table of named resources, set by the registration object's constructor and searched by
 * exact name; while no table is registered, a look-up finds nothing.
 */
#include "platform/EmbeddedResources.h"

#include <algorithm>

namespace platform {

namespace {

// Written once before main, read after it.
std::span<const EmbeddedResource>& RegisteredTable() {
    // Local, so it is ready at its first use, whatever order static objects in different source
    // files are constructed in.
    static std::span<const EmbeddedResource> table;
    return table;
}

} // namespace

EmbeddedResourceRegistration::EmbeddedResourceRegistration(
    std::span<const EmbeddedResource> table) noexcept {
    RegisteredTable() = table;
}

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
    const std::span<const EmbeddedResource> table = RegisteredTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [name](const EmbeddedResource& r) { return r.Name == name; });
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->Data;
}

} // namespace platform
