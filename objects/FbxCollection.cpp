/*
 * Implements collection membership as links on the root property. Joining links a member as a
 * source of the root and dropping unlinks it. Counting, indexing and lookups read the root's
 * sources.
 */
#include "objects/FbxCollection.h"

#include "objects/FbxObjectManager.h"

namespace kit
{

void FbxCollection::UnlinkAllMembers()
{
    const PropertyRef& root = RootProperty();
    // Last first, so every removal leaves the indices before it in place.
    for (int i = root.SourceObjectCount() - 1; i >= 0; --i)
        root.UnlinkSourceObject(root.SourceObjectAt(i));
}

void FbxCollection::DropAllMembers()
{
    // The document reaches this base version by a qualified call from ResetContent.
    UnlinkAllMembers();
}

bool FbxCollection::JoinMember(FbxObject* member)
{
    return RootProperty().LinkSourceObject(member, 0);
}

bool FbxCollection::DropMember(FbxObject* member)
{
    return RootProperty().UnlinkSourceObject(member);
}

bool FbxCollection::HoldsMember(const FbxObject* member) const
{
    return RootProperty().HasSourceObject(member);
}

void FbxCollection::SetFlag3OnMembers(bool value)
{
    const PropertyRef& root = RootProperty();
    int count = root.SourceObjectCount();
    // The count is taken once before the loop, and null entries are skipped.
    for (int i = 0; i < count; ++i)
        if (FbxObject* member = root.SourceObjectAt(i))
            member->SetFlag3(value);
}

int FbxCollection::MemberCount() const
{
    return RootProperty().SourceObjectCount();
}

FbxObject* FbxCollection::MemberAt(int index) const
{
    return RootProperty().SourceObjectAt(index);
}

} // namespace kit
