#include "engine/Context.h"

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

} // namespace Urho3D
