// The connection point a property entry keeps once the property is first linked: a counted
// cell that is the property's ConnectionEnd and names the property (page, id) it belongs to.
// Entries hold one reference each; the last release destroys the end, which unlinks it from its
// partners, unless the object tear-down switch is set (then the partners go too and are left
// alone).
#pragma once

#include "objects/ConnectionEnd.h"
#include "objects/PropertyHandle.h"
#include "objects/PropertyStore.h"

#include <cstdint>

namespace kit
{

// Set around the mass destruction of a whole scene: objects then destroy nothing they own and
// remove no connection, and released ends forget their links without touching the others.
void SetObjectTearDownSwitch(bool on);
bool ObjectTearDownSwitch();

// The end is a private base rather than a member, so that an end finds its holder without
// keeping a pointer to it.
class ConnectionHolder final : private ConnectionEnd
{
public:
    // A holder with one reference for the property (page, id); null when memory runs out.
    static ConnectionHolder* Make(PropertyStore* page, int32_t id);
    static void Retain(ConnectionHolder* holder);
    static void Release(ConnectionHolder* holder);
    // The holder an end is; null for a view or a free-standing end.
    static ConnectionHolder* Of(const ConnectionEnd* end)
    {
        return end && end->IsHeld()
                   ? static_cast<ConnectionHolder*>(const_cast<ConnectionEnd*>(end))
                   : nullptr;
    }

    // The store step of a link. Links are never inherited: each property is given an entry of
    // its own page and that entry a holder on first use. Unlinking and the link test only look
    // at the properties' own entries.
    static bool LinkEnds(const PropertyHandle& destination, const PropertyHandle& source,
                         int32_t linkType);
    static bool UnlinkEnds(const PropertyHandle& destination, const PropertyHandle& source);
    static bool EndsLinked(const PropertyHandle& destination, const PropertyHandle& source);
    // The end of the property's own entry; null when it has none (never linked). Every link
    // test asks it twice, so it stays inline.
    static ConnectionEnd* EndOf(const PropertyHandle& property)
    {
        if (!property.Exists())
            return nullptr;
        const PropertyEntry* own = property.Page()->OwnEntry(property.Id());
        return own && own->holder ? &own->holder->End() : nullptr;
    }
    // EndOf, first making the own entry and its holder; null when memory runs out.
    static ConnectionEnd* MakeEndOf(const PropertyHandle& property);

    ConnectionEnd& End() { return *this; }
    PropertyStore* Page() const { return page_; }
    int32_t Id() const { return id_; }
    int32_t ReferenceCount() const { return references_; }
    // Whether the page's owner would be told of an unlink (false without an owner), kept here
    // so that a teardown removing many links need not visit each partner's page and object.
    bool OwnerSeesUnlinks() const { return ownerSeesUnlinks_; }
    // Marks the holder of an object that its manager is about to destroy with all the others.
    void MarkGoingWithAll() { goesWithAll_ = true; }
    bool GoesWithAll() const { return goesWithAll_; }

    ConnectionHolder(const ConnectionHolder&) = delete;
    ConnectionHolder& operator=(const ConnectionHolder&) = delete;

private:
    ConnectionHolder(PropertyStore* page, int32_t id);
    ~ConnectionHolder() = default;

    // One holder per linked property: the flags and the counts take the end's tail padding, so
    // that a holder fits a 96-byte pool block.
    bool ownerSeesUnlinks_;
    bool goesWithAll_ = false;
    int32_t references_ = 1;
    int32_t id_;
    PropertyStore* page_;
};

// The object a link end stands for: the owner of the root property whose holder the end is;
// null for a plain property, a view or a free-standing end. Walks over an end's links use it to
// see objects without a filtered look-up per link.
inline FbxObject* ObjectOfEnd(const ConnectionEnd* end)
{
    const ConnectionHolder* holder = ConnectionHolder::Of(end);
    return holder && holder->Id() == 0 ? holder->Page()->Owner() : nullptr;
}

} // namespace kit
