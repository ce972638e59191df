#include "platform/EmbeddedResources.h"

#include <cstddef>

namespace platform {

// Defined by the generated resource source that the executable links.
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        if (kEmbeddedResources[i].Name == name) {
            return kEmbeddedResources[i].Data;
        }
    }
    return std::nullopt;
}

} // namespace platform
