/*
 * Default loading, saving and naming for resources: the base BeginLoad and Save refuse, EndLoad
 * accepts, and SetName stores the name's hash alongside it.
 */
#include "engine/Resource.h"

namespace Urho3D
{

bool Resource::Load(Deserializer& source)
{
    // EndLoad runs only when BeginLoad succeeds, so a plain Resource, whose BeginLoad returns
    // false, never loads.
    return BeginLoad(source) && EndLoad();
}

bool Resource::BeginLoad(Deserializer&)
{
    return false;
}

bool Resource::EndLoad()
{
    return true;
}

bool Resource::Save(Serializer&) const
{
    return false;
}

void Resource::SetName(const String& name)
{
    name_ = name;
    nameHash_ = StringHash(name);
}

SharedPtr<Resource> ResourceFromRef(Context* context, const String& name)
{
    if (name.empty())
        return SharedPtr<Resource>();
    // The placeholder is a plain Resource, whatever type the reference names.
    SharedPtr<Resource> resource(new Resource(context));
    resource->SetName(name);
    return resource;
}

} // namespace Urho3D
