/*
 * Keeps the per-type tables the engine objects rely on: factories and type names, attribute lists,
 * subsystems and event receivers. Lookups by an unknown type give null or an empty name rather
 * than failing. Registration with a name or type already present replaces the old entry where it
 * stands, so list order stays the order of first registration.
 */
#include "engine/Context.h"

#include <algorithm>

namespace Urho3D
{

Context::~Context()
{
    // Subsystems go first, newest first, while the tables they may consult still exist.
    while (!subsystems_.empty())
        subsystems_.pop_back();
}

void Context::RegisterFactory(const TypeInfo* typeInfo, ObjectFactory factory)
{
    factories_[typeInfo->GetType()] = std::move(factory);
    typeNames_[typeInfo->GetType()] = typeInfo->GetTypeName();
}

SharedPtr<Object> Context::CreateObject(StringHash type)
{
    const auto found = factories_.find(type);
    return found == factories_.end() ? SharedPtr<Object>() : found->second(this);
}

void Context::RegisterTypeName(const String& typeName)
{
    typeNames_[StringHash(typeName)] = typeName;
}

const String& Context::GetTypeName(StringHash type) const
{
    // A static empty string, so the returned reference stays valid for unknown types.
    static const String empty;
    const auto found = typeNames_.find(type);
    return found == typeNames_.end() ? empty : found->second;
}

void Context::RegisterAttribute(StringHash objectType, const AttributeInfo& attribute)
{
    Vector<AttributeInfo>& table = attributes_[objectType];
    for (AttributeInfo& existing : table)
    {
        if (existing.name_ == attribute.name_)
        {
            existing = attribute;
            return;
        }
    }
    table.push_back(attribute);
}

const Vector<AttributeInfo>* Context::GetAttributes(StringHash objectType) const
{
    const auto found = attributes_.find(objectType);
    return found == attributes_.end() ? nullptr : &found->second;
}

void Context::RegisterSubsystem(Object* subsystem)
{
    if (!subsystem)
        return;
    for (auto& [type, existing] : subsystems_)
    {
        if (type == subsystem->GetType())
        {
            existing = subsystem;
            return;
        }
    }
    // The context takes a shared reference, and the destructor releases subsystems in this list's
    // order reversed.
    subsystems_.emplace_back(subsystem->GetType(), SharedPtr<Object>(subsystem));
}

Object* Context::GetSubsystem(StringHash type) const
{
    for (const auto& [key, subsystem] : subsystems_)
    {
        if (key == type)
            return subsystem.Get();
    }
    return nullptr;
}

void Context::SubscribeToEvent(Object* receiver, StringHash eventType, EventHandler handler)
{
    // Appends without checking for duplicates: a receiver subscribed twice to one event is called
    // twice per send.
    eventReceivers_[eventType].emplace_back(receiver, std::move(handler));
}

void Context::UnsubscribeFromAllEvents(Object* receiver)
{
    for (auto it = eventReceivers_.begin(); it != eventReceivers_.end();)
    {
        auto& receivers = it->second;
        std::erase_if(receivers, [receiver](const auto& entry) { return entry.first == receiver; });
        // An event type left with no receivers is dropped from the map, so SendEvent and
        // IsSubscribed find nothing for it.
        it = receivers.empty() ? eventReceivers_.erase(it) : std::next(it);
    }
}

bool Context::IsSubscribed(Object* receiver, StringHash eventType) const
{
    const auto found = eventReceivers_.find(eventType);
    return found != eventReceivers_.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [receiver](const auto& entry) { return entry.first == receiver; });
}

void Context::SendEvent(StringHash eventType, VariantMap& eventData)
{
    const auto found = eventReceivers_.find(eventType);
    if (found == eventReceivers_.end())
        return;
    // A handler may subscribe or unsubscribe: run the list as it was, skipping receivers gone
    // from it meanwhile.
    const Vector<std::pair<Object*, EventHandler>> receivers = found->second;
    for (const auto& receiver : receivers)
    {
        // Example: if receiver A's handler unsubscribes B, B is skipped later in this send; a
        // receiver subscribed during the send first runs on the next one.
        if (!IsSubscribed(receiver.first, eventType))
            continue;
        receiver.second(eventType, eventData);
    }
}

} // namespace Urho3D
