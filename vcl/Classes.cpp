/*
 * Keeps the ownership tree, in which an owner's FComponents and each component's FOwner change
 * together. A constructor enters the component in its owner's list; the destructor deletes what it
 * owns, then leaves that list.
 */
#include "vcl/Classes.h"

#include <algorithm>

#include "vcl/Exceptions.h"

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) {
        AOwner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    FDestroying = true;
    DestroyComponents();
    if (FOwner != nullptr) {
        FOwner->RemoveComponent(this);
    }
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
    const auto it = std::find_if(FComponents.begin(), FComponents.end(),
                                 [&](const TComponent* c) { return c->FName == Name; });
    return it == FComponents.end() ? nullptr : *it;
}

// Overrides pass on the names they don't handle, so a name that gets here is unknown to the whole
// class chain.
void TComponent::ReadProperty(const std::string& Name, const TPropertyValue&) {
    throw EReadError("Property " + Name + " does not exist");
}

void TComponent::Loaded() { FLoading = false; }

// The last created goes first, so that nothing outlives what it was built on.
void TComponent::DestroyComponents() {
    // The child is unlinked before it is deleted, so its destructor doesn't call RemoveComponent
    // on this list.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* Component) {
    FComponents.push_back(Component);
    Component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* Component) {
    std::erase(FComponents, Component);
    Component->FOwner = nullptr;
}
