/*
 * Turns form text into live components in two steps. Parse builds a tree of TFormObject without
 * touching a component, so a syntax error leaves nothing half made. Read then walks that tree
 * depth first, creating components by class name, binding fields through the published table and
 * setting properties in text order. A bad text, an unknown class or an Exception from a property
 * comes out as EReadError.
 */
#include "vcl/FormReader.h"

#include <cctype>

#include "vcl/ClassRegistry.h"
#include "vcl/Exceptions.h"
#include "vcl/PublishedTable.h"
#include "vcl/SysUtils.h"

// --- Parsing ---

namespace {

// FPos passes line breaks only in SkipBlanks, which keeps FLine right for the messages; a new
// token reader must not consume a newline itself. The text is viewed, not copied, and has to
// outlive the parser.
class TParser {
public:
    explicit TParser(std::string_view Text) : FText(Text) {}

    TFormObject ParseObject() {
        TFormObject object;
        object.Line = FLine;
        ExpectWord("object");
        object.Name = Identifier();
        Expect(':');
        object.ClassName = Identifier();
        while (true) {
            SkipBlanks();
            // Peeked, not consumed: a property name is read again by Identifier below. At the end
            // of the text the word is empty, so Identifier raises and a missing end cannot loop
            // forever.
            const std::string word = PeekWord();
            if (word == "end") {
                Identifier();
                return object;
            }
            if (word == "object") {
                object.Children.push_back(ParseObject());
                continue;
            }
            std::string name = Identifier();
            Expect('=');
            object.Properties.emplace_back(std::move(name), Value());
        }
    }

    void ExpectEnd() {
        SkipBlanks();
        if (FPos != FText.size()) {
            Fail("text after the last end");
        }
    }

private:
    [[noreturn]] void Fail(const std::string& What) const {
        throw EReadError("Invalid form resource, line " + IntToStr(FLine) + ": " + What);
    }

    void SkipBlanks() {
        while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos]))) {
            FLine += FText[FPos] == '\n' ? 1 : 0;
            ++FPos;
        }
    }

    // The dot makes Font.Style one name; it also makes Integer refuse 1.5.
    static bool IsWordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
    }

    std::string PeekWord() {
        std::size_t end = FPos;
        while (end < FText.size() && IsWordChar(FText[end])) {
            ++end;
        }
        return std::string(FText.substr(FPos, end - FPos));
    }

    std::string Identifier() {
        SkipBlanks();
        std::string word = PeekWord();
        if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])) != 0) {
            Fail("identifier expected");
        }
        FPos += word.size();
        return word;
    }

    void ExpectWord(std::string_view Word) {
        if (Identifier() != Word) {
            Fail("'" + std::string(Word) + "' expected");
        }
    }

    void Expect(char c) {
        SkipBlanks();
        if (FPos >= FText.size() || FText[FPos] != c) {
            Fail(std::string("'") + c + "' expected");
        }
        ++FPos;
    }

    TPropertyValue Value() {
        SkipBlanks();
        if (FPos >= FText.size()) {
            Fail("value expected");
        }
        // The first character alone decides the kind. What starts with no quote, bracket, minus or
        // digit is read as an identifier, so True arrives as Ident.
        const char c = FText[FPos];
        if (c == '\'') {
            return {TPropertyValue::TKind::String, QuotedString()};
        }
        if (c == '[') {
            return {TPropertyValue::TKind::Set, {}, 0, SetElements()};
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0) {
            return {TPropertyValue::TKind::Integer, {}, Integer()};
        }
        return {TPropertyValue::TKind::Ident, Identifier()};
    }

    std::string QuotedString() {
        std::string text;
        ++FPos;
        while (true) {
            if (FPos >= FText.size() || FText[FPos] == '\n') {
                Fail("unterminated string");
            }
            // A doubled quote stands for one: 'It''s' gives It's, and the single quote after the s
            // ends the string.
            const char c = FText[FPos++];
            if (c != '\'') {
                text += c;
            } else if (FPos < FText.size() && FText[FPos] == '\'') {
                text += '\'';
                ++FPos;
            } else {
                return text;
            }
        }
    }

    long long Integer() {
        const bool negative = FText[FPos] == '-';
        FPos += negative ? 1 : 0;
        long long value = 0;
        const std::size_t start = FPos;
        // Eighteen digits always fit in a long long. A nineteenth stays unread and fails the check
        // below as a word character, as does the a in 12a.
        while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])) &&
               FPos - start < 18) {
            value = value * 10 + (FText[FPos++] - '0');
        }
        if (FPos == start || (FPos < FText.size() && IsWordChar(FText[FPos]))) {
            Fail("invalid integer");
        }
        return negative ? -value : value;
    }

    std::vector<std::string> SetElements() {
        std::vector<std::string> elements;
        Expect('[');
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == ']') {
            ++FPos;
            return elements;
        }
        while (true) {
            // An element is required after a comma, so [a,] raises, while [] was accepted above.
            elements.push_back(Identifier());
            SkipBlanks();
            if (FPos < FText.size() && FText[FPos] == ']') {
                ++FPos;
                return elements;
            }
            Expect(',');
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
};

TComponent* CreateComponent(const std::string& ClassName, TComponent& Owner) {
    const TComponentClass create = GetClass(ClassName);
    if (create == nullptr) {
        throw EReadError("Class " + ClassName + " not found");
    }
    return create(&Owner);
}

} // namespace

TFormObject TFormReader::Parse(std::string_view Text) {
    TParser parser(Text);
    TFormObject root = parser.ParseObject();
    parser.ExpectEnd();
    return root;
}

void TFormReader::ReadProperties(TComponent& Component, TComponent& Root, const TFormObject& Object,
                                 const TPublishedTable& Table) {
    for (const auto& [name, value] : Object.Properties) {
        try {
            // BoundTo is inside the try, so an Exception from the binding also gets the object and
            // property names.
            Component.ReadProperty(name, value.BoundTo(Table, Root));
        } catch (const Exception& e) {
            throw EReadError("Error reading " + Object.Name + "->" + name + ": " + e.Message());
        }
    }
}

void TFormReader::ReadChild(TComponent& Root, const TFormObject& Object,
                            const TPublishedTable& Table) {
    TComponent* component = CreateComponent(Object.ClassName, Root);
    component->SetName(Object.Name);
    // Loading starts before any property is set; TForm::ReadForm calls Loaded on the components
    // once the whole tree is read.
    component->BeginLoading();
    component->SetParentComponent(&Root);
    // A component without a matching published field is still created; it is just not bound.
    if (const TPublishedField* field = Table.FindField(Object.Name)) {
        field->Assign(Root, component);
    }
    ReadProperties(*component, Root, Object, Table);
    component->PropertiesRead();
    for (const TFormObject& child : Object.Children) {
        // Root again, not the component just made: nested objects are also owned by the root and
        // parented to it.
        ReadChild(Root, child, Table);
    }
}

void TFormReader::Read(TComponent& Root, const TFormObject& Object, const TPublishedTable& Table) {
    if (Object.ClassName != Table.ClassName()) {
        throw EReadError("Invalid form resource: " + Object.ClassName + " is not " +
                         std::string(Table.ClassName()));
    }
    Root.SetName(Object.Name);
    // The root's properties come before its children, because a control that follows its parent
    // takes colour and font from it in PropertiesRead.
    ReadProperties(Root, Root, Object, Table);
    for (const TFormObject& child : Object.Children) {
        ReadChild(Root, child, Table);
    }
}
