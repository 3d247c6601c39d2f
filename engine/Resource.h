#pragma once
// Base of the engine's resources (XML files here; models, materials, textures and
// animations build on it): a name, which is what scenes and materials store to refer to
// the resource, and loading from and saving to the engine's streams. Load() fails for
// resources that cannot be read; the base class neither loads nor saves.

#include "engine/Deserializer.h"
#include "engine/Object.h"
#include "engine/Ptr.h"
#include "engine/Serializer.h"

namespace Urho3D
{

class Resource : public Object
{
    URHO3D_OBJECT(Resource, Object)

public:
    explicit Resource(Context* context) : Object(context) {}

    // Reads the resource from the stream, then finishes it (BeginLoad, then EndLoad).
    bool Load(Deserializer& source);
    virtual bool BeginLoad(Deserializer& source);
    virtual bool EndLoad();
    virtual bool Save(Serializer& dest) const;

    void SetName(const String& name);
    const String& GetName() const { return name_; }
    StringHash GetNameHash() const { return nameHash_; }

private:
    String name_;
    StringHash nameHash_;
};

// The resource an attribute's reference names, for attribute setters: null for an empty
// name, else a resource that carries the name (no resource cache is consulted).
SharedPtr<Resource> ResourceFromRef(Context* context, const String& name);

} // namespace Urho3D
