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
// creates the components it names, owned by the root, from the classes
// registered by name (vcl/ClassRegistry.h), and binds fields and handlers by
// name through the root class's published table.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/PropertyValue.h"

class TPublishedTable;

// One object of a parsed form text.
struct TFormObject {
    std::string Name;
    std::string ClassName;
    std::vector<std::pair<std::string, TPropertyValue>> Properties;
    std::vector<TFormObject> Children;
    int Line = 0;
};

class TFormReader {
public:
    // Raises EReadError for text that is not a form.
    static TFormObject Parse(std::string_view Text);

    // Reads the object tree into Root: its properties, then each child,
    // created with Root as owner and parent component. An Exception
    // raised while a property is set becomes "Error reading A->B: message".
    static void Read(TComponent& Root, const TFormObject& Object, const TPublishedTable& Table);

private:
    static void ReadProperties(TComponent& Component, TComponent& Root, const TFormObject& Object,
                               const TPublishedTable& Table);
    static void ReadChild(TComponent& Root, const TFormObject& Object,
                          const TPublishedTable& Table);
};
