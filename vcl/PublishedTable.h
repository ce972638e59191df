#pragma once

// A form class's published fields and methods, found by name while its form
// resource is read: the fields receive the components that the resource
// creates, the methods become the handlers that it names.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

struct TPublishedField {
    std::string_view Name;
    // Stores the component into the root's field; raises when its class
    // does not fit the field.
    void (*Assign)(TComponent& Root, TComponent* Component);
};

struct TPublishedMethod {
    std::string_view Name;
    TNotifyEvent (*Bind)(TComponent& Root);
};

class TPublishedTable {
public:
    TPublishedTable(std::string_view ClassName, std::vector<TPublishedField> Fields,
                    std::vector<TPublishedMethod> Methods)
        : FClassName(ClassName), FFields(std::move(Fields)), FMethods(std::move(Methods)) {}

    std::string_view ClassName() const { return FClassName; }
    const TPublishedField* FindField(std::string_view Name) const;
    const TPublishedMethod* FindMethod(std::string_view Name) const;

private:
    std::string_view FClassName;
    std::vector<TPublishedField> FFields;
    std::vector<TPublishedMethod> FMethods;
};

namespace published_detail {
template <class T> struct TMember;
template <class C, class F> struct TMember<F C::*> {
    using Class = C;
    using Type = F;
};
} // namespace published_detail

template <auto Field> TPublishedField PublishedField(std::string_view Name) {
    using Member = published_detail::TMember<decltype(Field)>;
    return {Name, [](TComponent& Root, TComponent* Component) {
                auto* typed = dynamic_cast<typename Member::Type>(Component);
                if (typed == nullptr) {
                    throw EReadError("Invalid class for field " + std::string(Component->Name()));
                }
                static_cast<typename Member::Class&>(Root).*Field = typed;
            }};
}

template <auto Method> TPublishedMethod PublishedMethod(std::string_view Name) {
    using Member = published_detail::TMember<decltype(Method)>;
    return {Name, [](TComponent& Root) -> TNotifyEvent {
                auto& root = static_cast<typename Member::Class&>(Root);
                return [&root](TObject* Sender) { (root.*Method)(Sender); };
            }};
}
