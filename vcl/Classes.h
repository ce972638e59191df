#pragma once

// Objects, components and ownership: an owner destroys what it owns.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A handler bound to its object, as a method pointer and instance.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A value and its identifier in a form resource.
template <class T> struct TIdentMapEntry {
    std::string_view Ident;
    T Value;
};

// The value that Map gives Ident; none when Map does not name it.
template <class TMap> auto IdentToValue(std::string_view Ident, const TMap& Map) {
    std::optional<decltype(std::begin(Map)->Value)> value;
    for (const auto& entry : Map) {
        if (entry.Ident == Ident) {
            value = entry.Value;
            break;
        }
    }
    return value;
}

class TPropertyValue;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Name) { FName = Name; }
    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
    TComponent* FindComponent(const std::string& Name) const;

    bool Loading() const { return FLoading; }
    bool Destroying() const { return FDestroying; }

    // Sets one stored property while a form resource is read; raises an
    // Exception for an unknown property or a value of the wrong kind.
    virtual void ReadProperty(const std::string& Name, const TPropertyValue& Value);
    // While a form resource is read, before its properties: the component
    // that the reader places this one on. Controls take it as their parent.
    virtual void SetParentComponent(TComponent* Parent) { (void)Parent; }
    // While a form resource is read, once this component's properties are set.
    virtual void PropertiesRead() {}
    // Called once on every component when the whole resource has been read.
    virtual void Loaded();

protected:
    void BeginLoading() { FLoading = true; }
    void DestroyComponents();

private:
    void InsertComponent(TComponent* Component);
    void RemoveComponent(TComponent* Component);

    std::string FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    bool FLoading = false;
    bool FDestroying = false;

    friend class TFormReader;
};
