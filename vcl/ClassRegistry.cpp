/*
 * Keeps one map from class name to creating function, which RegisterClass fills and GetClass
 * searches.
 */
#include "vcl/ClassRegistry.h"

#include <functional>
#include <map>
#include <string>

namespace {

std::map<std::string, TComponentClass, std::less<>>& Classes() {
    // Built on first use, so even a registration made while another unit's statics are being
    // initialised finds it ready.
    static std::map<std::string, TComponentClass, std::less<>> classes;
    return classes;
}

} // namespace

void RegisterClass(std::string_view ClassName, TComponentClass Create) {
    Classes().insert_or_assign(std::string(ClassName), Create);
}

TComponentClass GetClass(std::string_view ClassName) {
    const auto& classes = Classes();
    const auto it = classes.find(ClassName);
    return it == classes.end() ? nullptr : it->second;
}
