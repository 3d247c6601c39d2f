// An object whose members are the objects linked as sources of its root property, in link
// order. Members are not owned: a collection's destruction only unlinks them.
#pragma once

#include "objects/FbxObject.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxCollection : public ObjectClass<FbxCollection, FbxObject>
{
public:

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
    FbxCollection(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    // Unlinks every object member of the root property.
    void UnlinkAllMembers();
};

} // namespace kit
