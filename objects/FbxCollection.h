// An object whose members are the objects linked as sources of its root property, in link
// order. Members are not owned: a collection's destruction only unlinks them.
#pragma once

#include "objects/FbxObject.h"

namespace kit
{

class FbxCollection : public FbxObject
{
public:
    static ClassRef ClassId;

    static FbxCollection* MakeInManager(FbxObjectManager* manager, const char* name);
    // Null when the container is null or has no manager.
    static FbxCollection* MakeInContainer(FbxObject* container, const char* name);
    static FbxObject* Allocate(FbxObjectManager* manager, const char* name, FbxObject* source);

    ClassRef ClassOf() const override { return ClassId; }

    // Unlinks every member.
    virtual void DropAllMembers();
    virtual bool JoinMember(FbxObject* member);
    virtual bool DropMember(FbxObject* member);
    virtual bool HoldsMember(const FbxObject* member) const;
    // Sets or clears flag bit 3 on every member.
    virtual void SetFlag3OnMembers(bool value);

    int MemberCount() const;
    // Null outside 0 to count - 1.
    FbxObject* MemberAt(int index) const;

    // Only for allocators.
    FbxCollection(FbxObjectManager* manager, const char* name) : FbxObject(manager, name) {}

protected:
    // Unlinks every object member of the root property.
    void UnlinkAllMembers();
};

} // namespace kit
