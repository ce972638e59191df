/*
 * Hands out a stored resource value as the type that the caller asks for, raising EReadError when
 * its kind does not fit. The boolean, colour and method readings build on AsIdent and then
 * interpret the name. A method name can be resolved only on a copy made by BoundTo.
 */
#include "vcl/PropertyValue.h"

#include <optional>

#include "vcl/Exceptions.h"
#include "vcl/PublishedTable.h"

TPropertyValue::TPropertyValue(TKind Kind, std::string Text, long long Integer,
                               std::vector<std::string> Elements)
    : FKind(Kind), FText(std::move(Text)), FInteger(Integer), FElements(std::move(Elements)) {}

namespace {
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }
} // namespace

long long TPropertyValue::AsInteger() const {
    if (FKind != TKind::Integer) {
        InvalidValue();
    }
    return FInteger;
}

const std::string& TPropertyValue::AsString() const {
    if (FKind != TKind::String) {
        InvalidValue();
    }
    return FText;
}

const std::string& TPropertyValue::AsIdent() const {
    if (FKind != TKind::Ident) {
        InvalidValue();
    }
    return FText;
}

bool TPropertyValue::AsBoolean() const {
    const std::string& ident = AsIdent();
    if (ident != "True" && ident != "False") {
        InvalidValue();
    }
    return ident == "True";
}

TColor TPropertyValue::AsColor() const {
    if (FKind == TKind::Integer) {
        return static_cast<TColor>(FInteger);
    }
    // Anything but a number must be an identifier here; AsIdent rejects strings and sets.
    const std::optional<TColor> color = IdentToColor(AsIdent());
    if (!color) {
        InvalidValue();
    }
    return *color;
}

const std::vector<std::string>& TPropertyValue::AsSet() const {
    if (FKind != TKind::Set) {
        InvalidValue();
    }
    return FElements;
}

TNotifyEvent TPropertyValue::AsMethod() const {
    const std::string& name = AsIdent();
    // A value that was never bound has no table and fails with the same error as an unknown name.
    const TPublishedMethod* method = FMethods ? FMethods->FindMethod(name) : nullptr;
    if (method == nullptr || FRoot == nullptr) {
        throw EReadError("Invalid property value: no method " + name);
    }
    return method->Bind(*FRoot);
}

// The copy keeps plain pointers, so Methods and Root must outlive its use. The original stays
// unbound.
TPropertyValue TPropertyValue::BoundTo(const TPublishedTable& Methods, TComponent& Root) const {
    TPropertyValue bound = *this;
    bound.FMethods = &Methods;
    bound.FRoot = &Root;
    return bound;
}
