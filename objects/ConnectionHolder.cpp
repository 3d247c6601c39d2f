#include "objects/ConnectionHolder.h"

#include "foundation/SmallBlockPool.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyRef.h"
#include "objects/PropertyStore.h"

#include <new>

namespace kit
{

namespace
{

bool gTearDownSwitch = false;

// Entries release their holders through hooks; they are installed before the first holder is
// made, so every holder an entry can hold is released by this file.
void InstallHolderHooksOnce()
{
    static bool installed = false;
    if (installed)
        return;
    InstallConnectionHolderHooks(
        {&ConnectionHolder::Retain, &ConnectionHolder::Release, &ConnectionHolder::Make});
    installed = true;
}

} // namespace

void SetObjectTearDownSwitch(bool on)
{
    gTearDownSwitch = on;
}

bool ObjectTearDownSwitch()
{
    return gTearDownSwitch;
}

// A page's owner is set once, before anything links to the page.
static_assert(sizeof(ConnectionHolder) <= 96, "a holder fits a 96-byte pool block");

ConnectionHolder::ConnectionHolder(PropertyStore* page, int32_t id)
    : ConnectionEnd(this), ownerSeesUnlinks_(false), id_(id), page_(page)
{
    if (const FbxObject* owner = page ? page->Owner() : nullptr)
    {
        const PropertyOwnerHooks& hooks = CurrentPropertyOwnerHooks();
        ownerSeesUnlinks_ = !hooks.ignoresUnlinks || !hooks.ignoresUnlinks(owner);
    }
}

ConnectionHolder* ConnectionHolder::Make(PropertyStore* page, int32_t id)
{
    void* block = SmallBlockPool::Take(sizeof(ConnectionHolder), SmallBlockPool::Arena::Objects);
    return block ? ::new (block) ConnectionHolder(page, id) : nullptr;
}

void ConnectionHolder::Retain(ConnectionHolder* holder)
{
    if (holder)
        ++holder->references_;
}

void ConnectionHolder::Release(ConnectionHolder* holder)
{
    if (!holder || --holder->references_ > 0)
        return;
    // An end left with nothing (the last manager drops every link at once) has no one to tell
    // and nothing to free: its destruction would only walk its empty lists twice.
    if (!holder->HoldsNothing())
    {
        // The links go while the holder is whole: the partners' filters and hooks may still
        // ask which holder the end is, which the end's own destructor could no longer answer.
        if (gTearDownSwitch)
            holder->DropLinks();
        else
            holder->UnlinkAll();
        holder->~ConnectionHolder();
    }
    SmallBlockPool::Give(holder, sizeof(ConnectionHolder), SmallBlockPool::Arena::Objects);
}

ConnectionHolder* ConnectionEnd::Holder() const
{
    return ConnectionHolder::Of(this);
}

ConnectionEnd* ConnectionHolder::MakeEndOf(const PropertyHandle& property)
{
    if (!property.Exists())
        return nullptr;
    InstallHolderHooksOnce();
    PropertyStore* page = property.Page();
    PropertyEntry* own = page->MakeLocalEntry(property.Id(), 0);
    if (!own)
        return nullptr;
    if (!own->holder)
    {
        own->holder = Make(page, property.Id());
        if (!own->holder)
        {
            if (own->IsEmpty())
                page->MakeLocalEntry(property.Id(), 1);
            return nullptr;
        }
        page->NoteOutsideParts(*own);
    }
    return &own->holder->End();
}

bool ConnectionHolder::LinkEnds(const PropertyHandle& destination, const PropertyHandle& source,
                                int32_t linkType)
{
    ConnectionEnd* destinationEnd = MakeEndOf(destination);
    ConnectionEnd* sourceEnd = destinationEnd ? MakeEndOf(source) : nullptr;
    return sourceEnd && destinationEnd->LinkSourceEnd(sourceEnd, linkType);
}

bool ConnectionHolder::UnlinkEnds(const PropertyHandle& destination, const PropertyHandle& source)
{
    ConnectionEnd* destinationEnd = EndOf(destination);
    ConnectionEnd* sourceEnd = EndOf(source);
    return destinationEnd && sourceEnd && destinationEnd->UnlinkSourceEnd(sourceEnd);
}

bool ConnectionHolder::EndsLinked(const PropertyHandle& destination, const PropertyHandle& source)
{
    // The source first: a document asks before each link whether an object that was never
    // linked is its member, and then the document's end need not be looked up.
    ConnectionEnd* sourceEnd = EndOf(source);
    ConnectionEnd* destinationEnd = sourceEnd ? EndOf(destination) : nullptr;
    return destinationEnd && destinationEnd->HasSource(sourceEnd);
}

} // namespace kit
