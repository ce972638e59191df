/*
 * Finds published entries by a linear, case-sensitive search in which the first match wins; null
 * means that no entry has the name.
 */
#include "vcl/PublishedTable.h"

const TPublishedField* TPublishedTable::FindField(std::string_view Name) const {
    for (const TPublishedField& field : FFields) {
        if (field.Name == Name) {
            return &field;
        }
    }
    return nullptr;
}

const TPublishedMethod* TPublishedTable::FindMethod(std::string_view Name) const {
    for (const TPublishedMethod& method : FMethods) {
        if (method.Name == Name) {
            return &method;
        }
    }
    return nullptr;
}
