#pragma once

// The form reader: reads a form resource in the text form format
//
//     object Form1: TForm1
//       Caption = 'Clock'
//       Font.Style = [fsBold]
//       OnResize = FormResize
//       object Label1: TLabel
//         ...
//       end
//     end
//
// creates the components it names, owned by the root, and binds fields and
// handlers by name through the root class's published table.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

class TPublishedTable;

class TPropertyValue {
public:
    enum class TKind { Integer, String, Ident, Set };

    TPropertyValue(TKind Kind, std::string Text, long long Integer = 0,
                   std::vector<std::string> Elements = {});

    TKind Kind() const { return FKind; }
    bool IsInteger() const { return FKind == TKind::Integer; }
    long long AsInteger() const;
    const std::string& AsString() const;
    const std::string& AsIdent() const;
    bool AsBoolean() const;
    TColor AsColor() const;
    const std::vector<std::string>& AsSet() const;
    // A handler named by an identifier, bound to the root being read.
    TNotifyEvent AsMethod() const;

private:
    friend class TFormReader;
    TKind FKind;
    std::string FText;
    long long FInteger;
    std::vector<std::string> FElements;
    const TPublishedTable* FMethods = nullptr;
    TComponent* FRoot = nullptr;
};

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

// One object of a parsed form text.
struct TFormObject {
    std::string Name;
    std::string ClassName;
    std::vector<std::pair<std::string, TPropertyValue>> Properties;
    std::vector<TFormObject> Children;
    int Line = 0;
};

class TWinControl;

class TFormReader {
public:
    // Raises EReadError for text that is not a form.
    static TFormObject Parse(std::string_view Text);

    // Reads the object tree into Root: its properties, then each child,
    // created with Root as owner (and parent, for controls). An Exception
    // raised while a property is set becomes "Error reading A->B: message".
    static void Read(TComponent& Root, const TFormObject& Object, const TPublishedTable& Table);

private:
    static void ReadProperties(TComponent& Component, TComponent& Root, const TFormObject& Object,
                               const TPublishedTable& Table);
    static void ReadChild(TComponent& Root, const TFormObject& Object,
                          const TPublishedTable& Table);
};
