// Node attributes that the readers keep with no value of their own beyond their properties in
// the file: a level-of-detail group, a cached effect and an optical reference.
#pragma once

#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

namespace kit
{

class FbxLODGroup : public ObjectClass<FbxLODGroup, FbxNodeAttribute>
{
public:
    NodeAttributeKind AttributeKind() const override { return kLodGroupAttribute; }
    // Only for allocators.
    FbxLODGroup(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class FbxCachedEffect : public ObjectClass<FbxCachedEffect, FbxNodeAttribute>
{
public:
    NodeAttributeKind AttributeKind() const override { return kCachedEffectAttribute; }
    // Only for allocators.
    FbxCachedEffect(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class FbxOpticalReference : public ObjectClass<FbxOpticalReference, FbxNodeAttribute>
{
public:
    NodeAttributeKind AttributeKind() const override { return kOpticalReferenceAttribute; }
    // Only for allocators.
    FbxOpticalReference(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name)
    {
    }
};

} // namespace kit
