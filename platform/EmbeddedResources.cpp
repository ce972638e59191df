#include "platform/EmbeddedResources.h"

namespace platform {

namespace {

// Written once before main, read after it.
std::span<const EmbeddedResource>& RegisteredTable() {
    static std::span<const EmbeddedResource> table;
    return table;
}

} // namespace

EmbeddedResourceRegistration::EmbeddedResourceRegistration(
    std::span<const EmbeddedResource> table) noexcept {
    RegisteredTable() = table;
}

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
    for (const EmbeddedResource& resource : RegisteredTable()) {
        if (resource.Name == name) {
            return resource.Data;
        }
    }
    return std::nullopt;
}

} // namespace platform
