#pragma once

// The component classes that a form resource may name, found by class name.
// Each component's unit registers its own classes in a function of its own
// (RegisterStdCtrls, RegisterExtCtrls), which a form's unit calls for the
// classes its resource holds. The call is also what links that unit into
// the program: a registrar object that nothing refers to would be left out
// of a static library's link, and its classes would be missing without a
// word. The form reader creates components from here and knows none of
// their classes.

#include <string_view>

#include "vcl/Classes.h"

// Creates a component of one class, owned by Owner.
using TComponentClass = TComponent* (*)(TComponent* Owner);

// Registering a name again replaces its class.
void RegisterClass(std::string_view ClassName, TComponentClass Create);

template <class T> void RegisterClass(std::string_view ClassName) {
    RegisterClass(ClassName, [](TComponent* Owner) -> TComponent* { return new T(Owner); });
}

// The class registered under ClassName, or null.
TComponentClass GetClass(std::string_view ClassName);
