#pragma once
// Typed references to resources by name, as attributes store them: the resource type's
// hash and the name (ResourceRef), or the type and one name per slot (ResourceRefList,
// where an empty name marks an empty slot).

#include "engine/Containers.h"
#include "engine/StringHash.h"

namespace Urho3D
{

class Context;

struct ResourceRef
{
    StringHash type_;
    String name_;

    ResourceRef() = default;
    explicit ResourceRef(StringHash type, const String& name = String()) : type_(type), name_(name)
    {
    }
    bool operator==(const ResourceRef& rhs) const
    {
        return type_ == rhs.type_ && name_ == rhs.name_;
    }
};

struct ResourceRefList
{
    StringHash type_;
    StringVector names_;

    ResourceRefList() = default;
    explicit ResourceRefList(StringHash type, const StringVector& names = StringVector())
        : type_(type), names_(names)
    {
    }
    bool operator==(const ResourceRefList& rhs) const
    {
        return type_ == rhs.type_ && names_ == rhs.names_;
    }
};

// The text an attribute holds for a reference: the resource type's name (empty without a
// context), then ";" and the name, or each name of a list.
String ResourceRefText(const Context* context, const ResourceRef& ref);
String ResourceRefListText(const Context* context, const ResourceRefList& refs);

} // namespace Urho3D
