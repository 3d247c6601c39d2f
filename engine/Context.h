#pragma once
// The engine context: object factories by type, attribute tables by type, type names for
// hashes, and subsystems. Every engine object keeps a plain pointer to its context, so the
// context must outlive them all; it owns its subsystems.

#include "engine/AttributeInfo.h"
#include "engine/Object.h"

#include <functional>
#include <unordered_map>

namespace Urho3D
{

using ObjectFactory = std::function<SharedPtr<Object>(Context*)>;
using EventHandler = std::function<void(StringHash eventType, VariantMap& eventData)>;

class Context : public RefCounted
{
public:
    Context() = default;
    ~Context() override;

    template <class T> void RegisterFactory()
    {
        RegisterFactory(T::GetTypeInfoStatic(),
                        [](Context* context) { return SharedPtr<Object>(new T(context)); });
    }
    void RegisterFactory(const TypeInfo* typeInfo, ObjectFactory factory);
    // A new object of a registered type, or null.
    SharedPtr<Object> CreateObject(StringHash type);
    template <class T> SharedPtr<T> CreateObject()
    {
        SharedPtr<Object> object = CreateObject(T::GetTypeStatic());
        return SharedPtr<T>(DynamicCast<T>(object.Get()));
    }
    bool HasFactory(StringHash type) const { return factories_.count(type) != 0; }

    // Makes a type name known for hash look-ups without a factory (resource types that
    // attributes refer to).
    void RegisterTypeName(const String& typeName);
    // The registered name for the hash, or an empty text.
    const String& GetTypeName(StringHash type) const;

    // Appends an attribute to a type's table; one with the same name is replaced in place.
    void RegisterAttribute(StringHash objectType, const AttributeInfo& attribute);
    template <class T> void RegisterAttribute(const AttributeInfo& attribute)
    {
        RegisterAttribute(T::GetTypeStatic(), attribute);
    }
    // The type's attributes in registration order, or null when it has none.
    const Vector<AttributeInfo>* GetAttributes(StringHash objectType) const;

    void RegisterSubsystem(Object* subsystem);
    Object* GetSubsystem(StringHash type) const;
    template <class T> T* GetSubsystem() const
    {
        return static_cast<T*>(GetSubsystem(T::GetTypeStatic()));
    }

    // Event subscriptions, from any sender. A receiver unsubscribes before it goes; the
    // context does not know when an object dies.
    void SubscribeToEvent(Object* receiver, StringHash eventType, EventHandler handler);
    void UnsubscribeFromAllEvents(Object* receiver);
    bool IsSubscribed(Object* receiver, StringHash eventType) const;
    // Runs the handlers subscribed when the send starts, in subscription order.
    void SendEvent(StringHash eventType, VariantMap& eventData);

private:
    std::unordered_map<StringHash, ObjectFactory> factories_;
    std::unordered_map<StringHash, Vector<std::pair<Object*, EventHandler>>> eventReceivers_;
    std::unordered_map<StringHash, String> typeNames_;
    std::unordered_map<StringHash, Vector<AttributeInfo>> attributes_;
    Vector<std::pair<StringHash, SharedPtr<Object>>> subsystems_;
};

} // namespace Urho3D
