#pragma once

// One stored value of a form resource, as the components read it: an
// integer, a quoted string, an identifier or a set of identifiers. Every
// reading of the wrong kind raises EReadError.

#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Colors.h"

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

    // The same value, its handlers looked up in Methods and bound to Root.
    TPropertyValue BoundTo(const TPublishedTable& Methods, TComponent& Root) const;

private:
    TKind FKind;
    std::string FText;
    long long FInteger;
    std::vector<std::string> FElements;
    const TPublishedTable* FMethods = nullptr;
    TComponent* FRoot = nullptr;
};
