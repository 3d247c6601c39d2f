#include "objects/PropertyStore.h"

#include "foundation/KitMemory.h"
#include "foundation/SmallBlockPool.h"
#include "objects/PropertyDefinition.h"
#include "objects/ValueBox.h"

#include <algorithm>
#include <new>

namespace kit
{

namespace
{
uint64_t gShapeChanges = 1;
} // namespace

// --- Making and destroying pages ---

PropertyStore* PropertyStore::Allocate(IdFamily* family)
{
    if (!family)
    {
        family = static_cast<IdFamily*>(
            SmallBlockPool::Take(sizeof(IdFamily), SmallBlockPool::Arena::Objects));
        if (!family)
            return nullptr;
        *family = IdFamily{0, 0};
    }
    static_assert(sizeof(PropertyStore) <= 112, "a page fits a 112-byte pool block");
    void* block = SmallBlockPool::Take(sizeof(PropertyStore), SmallBlockPool::Arena::Objects);
    if (!block)
    {
        if (family->pageCount == 0)
            SmallBlockPool::Give(family, sizeof(IdFamily), SmallBlockPool::Arena::Objects);
        return nullptr;
    }
    PropertyStore* page = ::new (block) PropertyStore();
    page->family_ = family;
    ++family->pageCount;
    return page;
}

PropertyStore* PropertyStore::MakeWithRoot(PropertyDefinition* definition, PropertyTypeCode code)
{
    ValueBox* value = definition ? ValueBox::Create(nullptr, code) : nullptr;
    PropertyStore* page = value ? Allocate(nullptr) : nullptr;
    if (!page || page->AddEntry(-1, definition, value, nullptr, true) != 0)
    {
        // Unretained parts are freed at once; a page that got its root keeps them.
        if (definition && definition->refCount == 0)
            definition->Release();
        if (value && value->RefCount() == 0)
            ValueBox::Destroy(value);
        if (page)
            Remove(page, 0);
        return nullptr;
    }
    return page;
}

PropertyStore* PropertyStore::MakeEmpty()
{
    return MakeWithRoot(PropertyDefinition::Make("", nullptr, TypeCode::None), TypeCode::None);
}

PropertyStore* PropertyStore::MakeTyped(const char* name, PropertyTypeCode code)
{
    return MakeWithRoot(PropertyDefinition::Make(name, nullptr, code), code);
}

PropertyStore* PropertyStore::MakeDerivedType(const char* name, PropertyStore* typePage)
{
    if (!typePage)
        return nullptr;
    return MakeWithRoot(PropertyDefinition::Make(name, typePage, TypeCode::None),
                        typePage->TypeCodeOf(0));
}

PropertyStore* PropertyStore::MakeInstanceOf(PropertyStore* instanced)
{
    if (!instanced)
        return nullptr;
    PropertyStore* page = Allocate(instanced->family_);
    if (!page)
        return nullptr;
    KitArray<PropertyStore*>* instances = instanced->OwnInstances();
    page->slotInInstanced_ = instances ? instances->Append(page) : -1;
    if (page->slotInInstanced_ < 0)
    {
        Remove(page, 0);
        return nullptr;
    }
    page->instanced_ = instanced;
    return page;
}

void PropertyStore::DetachInstance(PropertyStore* instance)
{
    // Each instance knows its slot, so a class page with many objects lets each go in O(1).
    int32_t index = instance->slotInInstanced_;
    if (!instances_ || index < 0 || index >= instances_->Count() ||
        (*instances_)[index] != instance)
        return;
    KitArray<PropertyStore*>& instances = *instances_;
    instance->slotInInstanced_ = -1;
    instances[index] = nullptr;
    // Pages left to a discarded arena leave their slots empty; the last page fills the slot.
    while (!instances.IsEmpty() && !instances.Last())
        instances.RemoveRange(instances.Count() - 1, 1);
    if (index >= instances.Count())
        return;
    PropertyStore* last = instances.Last();
    instances[index] = last;
    last->slotInInstanced_ = index;
    instances.RemoveRange(instances.Count() - 1, 1);
}

PropertyStore* PropertyStore::InstanceAt(int32_t index) const
{
    const KitArray<PropertyStore*>& instances = Instances();
    return index >= 0 && index < instances.Count() ? instances[index] : nullptr;
}

const KitArray<PropertyStore*>& PropertyStore::Instances() const
{
    static const KitArray<PropertyStore*> none;
    return instances_ ? *instances_ : none;
}

KitArray<PropertyStore*>* PropertyStore::OwnInstances()
{
    if (!instances_)
        instances_ = KitNew<KitArray<PropertyStore*>>();
    return instances_;
}

namespace
{
PropertyStore::BuildScope* gInnermostBuild = nullptr;
}

PropertyStore::BuildScope::BuildScope(const PropertyStore* page, ClassBuildSession* build)
    : page_(page), build_(build), outer_(gInnermostBuild)
{
    gInnermostBuild = this;
}

PropertyStore::BuildScope::~BuildScope()
{
    gInnermostBuild = outer_;
}

ClassBuildSession* PropertyStore::Build() const
{
    for (const BuildScope* scope = gInnermostBuild; scope; scope = scope->outer_)
        if (scope->page_ == this)
            return scope->build_;
    return nullptr;
}

void PropertyStore::MakeSelfContained(PropertyStore* instance)
{
    int32_t bound = IdBound();
    for (int32_t id = 0; id < bound; ++id)
    {
        if (!instance->FindInChain(id))
            continue;
        PropertyEntry* own = instance->MakeLocalEntry(id, 0);
        if (!own)
            continue;
        if (!own->definition)
        {
            if (const PropertyDefinition* source = DefinitionOf(id))
            {
                own->definition = PropertyDefinition::MakeReduced(*source);
                if (own->definition)
                {
                    own->definition->Retain();
                    instance->nameIndex_.Insert(own->parentId, own->definition->name, id);
                }
            }
        }
        if (!own->value)
        {
            if (const ValueBox* source = ValueOf(id))
                own->MakeValue(source->Value(), source->Code());
        }
        if (FindInChain(id))
        {
            // Bits the instance stated keep its values; all others freeze at what it inherited.
            uint32_t inherited = FlagsWord(id);
            PropertyFlagsRecord& flags = own->flags;
            flags.values = (flags.values & flags.setMask) | (inherited & ~flags.setMask);
            flags.values &= PropertyFlags::StoredMask;
            flags.setMask = PropertyFlags::StoredMask;
        }
        instance->NoteOutsideParts(*own);
    }
    instance->instanced_ = nullptr;
}

PropertyStore::~PropertyStore()
{
    for (PropertyStore* instance : Instances())
    {
        if (!instance)
            continue;
        MakeSelfContained(instance);
        instance->slotInInstanced_ = -1;
    }
    KitDelete(instances_);
    instances_ = nullptr;
    ClearEntries();
    if (instanced_)
        instanced_->DetachInstance(this);
    if (family_ && --family_->pageCount == 0)
        SmallBlockPool::Give(family_, sizeof(IdFamily), SmallBlockPool::Arena::Objects);
}

void PropertyStore::ClearEntries()
{
    // A page goes long after it was written, its entries and values cold: asking for all of
    // them first lets the memory fetch them together instead of one miss after the other.
    const int32_t count = entries_.Count();
    for (int32_t i = 0; i < count; ++i)
        __builtin_prefetch(entries_.At(i), 1);
    for (int32_t i = 0; i < count; ++i)
        if (const PropertyEntry* entry = entries_.At(i); entry->value)
            __builtin_prefetch(entry->value, 1);
    for (int32_t i = 0; i < count; ++i)
        entries_.At(i)->Release();
    entries_.FreeAll();
    nameIndex_.Clear();
}

void PropertyStore::RemovePage(PropertyStore* page)
{
    if (!page || !page->CanBeLeftToArena())
    {
        Remove(page, 0);
        return;
    }
    page->ReleaseOutsideParts();
    KitDelete(page->instances_);
    page->instances_ = nullptr;
    if (PropertyStore* instanced = page->instanced_)
    {
        const int32_t slot = page->slotInInstanced_;
        if (instanced->instances_ && slot >= 0 && slot < instanced->instances_->Count() &&
            (*instanced->instances_)[slot] == page)
            (*instanced->instances_)[slot] = nullptr;
    }
    // Nothing is kept; under the sanitizer this marks the page dead.
    SmallBlockPool::Give(page, sizeof(PropertyStore), SmallBlockPool::Arena::Objects);
}

void PropertyStore::ReleaseOutsideParts()
{
    const bool definitionsHoldMemory =
        (outsideParts_ & kDefinition) && PropertyDefinition::CountHoldingOwnMemory() > 0;
    // Only the root's entry can hold anything outside: its holder.
    const int32_t entries =
        (outsideParts_ & (kValueWithMemory | kHolderBelowRoot)) || definitionsHoldMemory
            ? entries_.Count()
            : std::min(entries_.Count(), 1);
    // In the order PropertyEntry::Release drops the parts, leaving null what went: releasing a
    // holder may tell its partners, which may look at the page.
    for (int32_t i = 0; i < entries; ++i)
    {
        PropertyEntry* entry = entries_.At(i);
        if (definitionsHoldMemory && entry->definition)
        {
            entry->definition->Release();
            entry->definition = nullptr;
        }
        if (entry->value && ValueOwnsMemory(entry->value->Code()))
            entry->ReleaseValue();
        if (entry->holder)
        {
            CurrentConnectionHolderHooks().release(entry->holder);
            entry->holder = nullptr;
        }
    }
}

bool PropertyStore::CanBeLeftToArena() const
{
    if (!SmallBlockPool::Discarding(SmallBlockPool::Arena::Objects))
        return false;
    // Pages instancing this one need it; one instancing an object's page (a clone) is counted
    // among that object's instances, which stay exact.
    if (!Instances().IsEmpty() || (instanced_ && instanced_->owner_))
        return false;
    return entries_.InPooledBlocks() && nameIndex_.InPooledBlock();
}

void PropertyStore::NoteOutsideParts(const PropertyEntry& entry)
{
    if (entry.value && ValueOwnsMemory(entry.value->Code()))
        outsideParts_ |= kValueWithMemory;
    if (entry.definition)
        outsideParts_ |= kDefinition;
    if (entry.holder && entry.id != 0)
        outsideParts_ |= kHolderBelowRoot;
}

bool PropertyStore::Remove(PropertyStore* page, int32_t id)
{
    if (!page)
        return false;
    if (id == 0)
    {
        page->~PropertyStore();
        SmallBlockPool::Give(page, sizeof(PropertyStore), SmallBlockPool::Arena::Objects);
        return true;
    }
    PropertyEntry* entry = page->entries_.Find(id);
    if (!entry)
    {
        // Only an instanced page holds it: removing it there would take it from every page of
        // that chain (a whole class), so it is refused.
        return false;
    }
    page->EraseOwnEntry(id);
    ++gShapeChanges;
    return true;
}

uint64_t PropertyStore::ShapeChangeCount()
{
    return gShapeChanges;
}

// --- Entries ---

PropertyEntry* PropertyStore::FindInChain(int32_t id, PropertyStore** outPage) const
{
    for (const PropertyStore* page = this; page; page = page->instanced_)
    {
        if (PropertyEntry* entry = page->entries_.Find(id))
        {
            if (outPage)
                *outPage = const_cast<PropertyStore*>(page);
            return entry;
        }
    }
    if (outPage)
        *outPage = nullptr;
    return nullptr;
}

namespace
{
// A new entry, holding nothing yet, for an id an instanced page holds below parentId; null when
// memory runs out.
PropertyEntry* InsertBelow(PropertyEntryTable& entries, int32_t id, int32_t parentId)
{
    PropertyEntry* own = entries.Insert(id);
    if (own)
        own->parentId = parentId;
    return own;
}

// Whether a value of the code converts to its own code as an exact copy, so that the copy can
// be skipped: compared in place, or stored straight into a new box.
bool CopiesExactly(PropertyTypeCode code)
{
    return code != TypeCode::None && code != TypeCode::Reference && DataTypeSize(code) > 0;
}

// Whether the inherited value, read in the writer's code, equals the written one. Equal only
// when it converts: an inconvertible value compared as the zero value would silently drop the
// write.
bool InheritedValueEquals(const ValueBox& inherited, const void* src, PropertyTypeCode srcCode)
{
    if (srcCode == inherited.Code() && CopiesExactly(srcCode) && inherited.Value())
        return ValuesEqual(inherited.Value(), src, srcCode);
    alignas(16) unsigned char scratch[kLargestValueSize];
    const bool made = ConstructValueAt(srcCode, scratch);
    const bool equal =
        made && inherited.ReadAs(scratch, srcCode) && ValuesEqual(scratch, src, srcCode);
    if (made)
        DestroyValueAt(srcCode, scratch);
    return equal;
}

// Gives the id an own value on the page, whose entry for it (own, null when none) holds none:
// a copy of the inherited value, or of src when it is a value of the inherited value's code
// (*holdsSource then set), copied in at once rather than over a copy of the inherited one.
// Null when nothing is inherited or memory runs out.
ValueBox* MakeOwnValue(PropertyStore& page, int32_t id, PropertyEntry* own,
                       const ValueBox* inherited, const void* src, PropertyTypeCode srcCode,
                       bool* holdsSource)
{
    if (!inherited)
        return nullptr;
    const bool made = !own;
    if (made && !(own = page.MakeLocalEntry(id, 0)))
        return nullptr;
    const PropertyTypeCode code = inherited->Code();
    const bool direct = src && srcCode == code && CopiesExactly(srcCode);
    if (!own->MakeValue(direct ? src : inherited->Value(), code))
    {
        if (made)
            page.MakeLocalEntry(id, 1);
        return nullptr;
    }
    if (holdsSource)
        *holdsSource = direct;
    page.NoteOutsideParts(*own);
    return own->value;
}

// The first page along the chain whose own entry for the id holds the field, and that field.
template <typename Field>
Field* FirstFieldInChain(const PropertyStore* page, int32_t id, Field* PropertyEntry::*field,
                         PropertyStore** outPage)
{
    for (; page; page = page->InstancedPage())
    {
        PropertyEntry* entry = page->OwnEntry(id);
        if (entry && entry->*field)
        {
            if (outPage)
                *outPage = const_cast<PropertyStore*>(page);
            return entry->*field;
        }
    }
    if (outPage)
        *outPage = nullptr;
    return nullptr;
}
} // namespace

PropertyDefinition* PropertyStore::DefinitionOf(int32_t id) const
{
    return FirstFieldInChain(this, id, &PropertyEntry::definition, nullptr);
}

ValueBox* PropertyStore::ValueOf(int32_t id, PropertyStore** outPage) const
{
    return FirstFieldInChain(this, id, &PropertyEntry::value, outPage);
}

ConnectionHolder* PropertyStore::HolderOf(int32_t id) const
{
    return FirstFieldInChain(this, id, &PropertyEntry::holder, nullptr);
}

int32_t PropertyStore::AddEntry(int32_t parentId, PropertyDefinition* definition, ValueBox* value,
                                ConnectionHolder* holder, bool expand)
{
    if (family_->nextId == INT32_MAX)
        return -1;
    int32_t id = family_->nextId;
    PropertyEntry* entry = entries_.Insert(id);
    if (!entry)
        return -1;
    ++family_->nextId;
    ++gShapeChanges;
    entry->parentId = parentId;
    entry->definition = definition;
    entry->value = value;
    entry->holder = holder;
    if (definition)
        definition->Retain();
    if (value)
        value->Retain();
    if (holder && CurrentConnectionHolderHooks().retain)
        CurrentConnectionHolderHooks().retain(holder);
    // A new property states every flag itself, all clear, whatever the instanced pages say.
    entry->flags = PropertyFlagsRecord{0, PropertyFlags::StoredMask};
    if (definition)
        nameIndex_.Insert(parentId, definition->name, id);
    NoteOutsideParts(*entry);
    if (expand && definition && definition->typePage)
        CopyExpansion(id, definition->typePage);
    return id;
}

void PropertyStore::CopyExpansion(int32_t newId, PropertyStore* typePage)
{
    // Most types have no children: a page whose chain holds no id above its root has none.
    if (typePage->IdBound() <= 1)
        return;
    for (int32_t child = typePage->FirstChildId(0); child != -1;
         child = typePage->NextSiblingId(child))
    {
        const PropertyDefinition* source = typePage->DefinitionOf(child);
        if (!source)
            continue;
        PropertyDefinition* definition = PropertyDefinition::MakeReduced(*source);
        const ValueBox* sourceValue = typePage->ValueOf(child);
        ValueBox* value = sourceValue ? ValueBox::Clone(*sourceValue)
                                      : ValueBox::Create(nullptr, definition ? definition->baseCode
                                                                             : TypeCode::None);
        int32_t copyId =
            definition && value ? AddEntry(newId, definition, value, nullptr, true) : -1;
        if (copyId < 0)
        {
            if (definition)
                definition->Release();
            if (value)
                ValueBox::Destroy(value);
            continue;
        }
        const ConnectionHolderHooks& hooks = CurrentConnectionHolderHooks();
        if (typePage->HolderOf(child) && hooks.make)
        {
            PropertyEntry* copy = entries_.Find(copyId);
            copy->holder = hooks.make(this, copyId);
            NoteOutsideParts(*copy);
        }
    }
}

// The value is made in the new entry, of the definition's code (the type page's when there is
// one); the definition is released again when there is no memory for either.
int32_t PropertyStore::AddNewChild(int32_t parentId, PropertyDefinition* definition, uint32_t flags)
{
    if (!definition)
        return -1;
    int32_t id = AddEntry(parentId, definition, nullptr, nullptr, false);
    if (id < 0)
    {
        definition->Release();
        return -1;
    }
    PropertyEntry* entry = entries_.Find(id);
    if (!entry->MakeValue(nullptr, definition->baseCode))
    {
        EraseOwnEntry(id);
        return -1;
    }
    NoteOutsideParts(*entry);
    // The new entry states every flag; no other page holds its fresh id, so nothing folds back.
    entry->flags.values = flags & PropertyFlags::StoredMask;
    if (definition->typePage)
        CopyExpansion(id, definition->typePage);
    return id;
}

int32_t PropertyStore::AddChild(int32_t parentId, const char* name, PropertyStore* typePage)
{
    return AddNewChild(parentId, PropertyDefinition::Make(name, typePage, TypeCode::None), 0);
}

int32_t PropertyStore::AddChildOfCode(int32_t parentId, const char* name, PropertyTypeCode code)
{
    return AddNewChild(parentId, PropertyDefinition::Make(name, nullptr, code), 0);
}

int32_t PropertyStore::AddPooledChild(int32_t parentId, PooledName name, PropertyStore* typePage,
                                      uint32_t flags)
{
    return AddNewChild(parentId, PropertyDefinition::MakePooled(name, typePage, TypeCode::None),
                       flags);
}

PropertyEntry* PropertyStore::MakeLocalEntry(int32_t id, int mode)
{
    if (mode == 0)
    {
        if (PropertyEntry* own = entries_.Find(id))
            return own;
        const PropertyEntry* inherited = instanced_ ? instanced_->FindInChain(id) : nullptr;
        if (!inherited)
            return nullptr;
        return InsertBelow(entries_, id, inherited->parentId);
    }
    if (mode == 1)
        EraseOwnEntry(id);
    return nullptr;
}

bool PropertyStore::EraseOwnEntry(int32_t id)
{
    PropertyEntry* own = entries_.Find(id);
    if (!own)
        return false;
    if (own->definition)
        ForgetInNameIndex(id, own->parentId, own->definition->name);
    own->Release();
    entries_.Erase(id);
    return true;
}

void PropertyStore::RemoveIfEmpty(PropertyEntry* entry)
{
    if (entry->IsEmpty())
        entries_.Erase(entry->id);
}

// --- Values ---

bool PropertyStore::ReadValue(int32_t id, void* dst, PropertyTypeCode dstCode) const
{
    const ValueBox* value = ValueOf(id);
    return value && value->ReadAs(dst, dstCode);
}

bool PropertyStore::WriteValue(int32_t id, const void* src, PropertyTypeCode srcCode,
                               bool compareFirst)
{
    PropertyEntry* own = entries_.Find(id);
    ValueBox* box = own ? own->value : nullptr;
    if (box && !compareFirst)
        return box->WriteFrom(src, srcCode);
    // The inherited value is the one compare-first compares with, and an own value's start.
    const ValueBox* inherited = instanced_ ? instanced_->ValueOf(id) : nullptr;
    if (compareFirst && inherited && InheritedValueEquals(*inherited, src, srcCode))
    {
        if (!box)
            return false; // already inherits that value
        LocalizeValue(id, 1);
        return true;
    }
    if (box)
        return box->WriteFrom(src, srcCode);
    bool holdsSource = false;
    box = MakeOwnValue(*this, id, own, inherited, src, srcCode, &holdsSource);
    return box && (holdsSource || box->WriteFrom(src, srcCode));
}

ValueBox* PropertyStore::LocalizeValue(int32_t id, int mode)
{
    if (mode == 0)
    {
        PropertyEntry* own = entries_.Find(id);
        if (own && own->value)
            return own->value;
        return MakeOwnValue(*this, id, own, instanced_ ? instanced_->ValueOf(id) : nullptr, nullptr,
                            TypeCode::None, nullptr);
    }
    if (mode == 1)
    {
        // The own value goes only while a later page keeps one: every id keeps a value.
        if (!instanced_ || !instanced_->ValueOf(id))
            return nullptr;
        PropertyEntry* own = entries_.Find(id);
        if (own && own->value)
        {
            own->ReleaseValue();
            RemoveIfEmpty(own);
        }
    }
    return nullptr;
}

bool PropertyStore::ForceValueInherit(int32_t id, int state)
{
    if (state != 0 && state != 1)
        return false;
    LocalizeValue(id, state);
    const PropertyEntry* own = entries_.Find(id);
    bool holdsOwn = own && own->value;
    if (state == 0)
        return holdsOwn;
    return !holdsOwn && instanced_ && instanced_->ValueOf(id);
}

bool PropertyStore::ValueSource(int32_t id, bool deep) const
{
    PropertyStore* holder = nullptr;
    const ValueBox* value = ValueOf(id, &holder);
    if (!deep)
        return holder != this;
    if (!value || holder == this)
        return false;
    return !holder->instanced_ || !holder->instanced_->ValueOf(id);
}

PropertyStore* PropertyStore::DeepestValuePage(int32_t id) const
{
    PropertyStore* deepest = nullptr;
    for (const PropertyStore* page = this; page; page = page->instanced_)
    {
        const PropertyEntry* entry = page->entries_.Find(id);
        if (entry && entry->value)
            deepest = const_cast<PropertyStore*>(page);
    }
    return deepest;
}

bool PropertyStore::ReadDeepestValue(int32_t id, void* dst, PropertyTypeCode dstCode) const
{
    const PropertyStore* page = DeepestValuePage(id);
    return page && page->entries_.Find(id)->value->ReadAs(dst, dstCode);
}

// --- Flags ---

uint32_t PropertyStore::FlagsWord(int32_t id) const
{
    // Down the chain, each entry decides the bits its record states and no nearer entry did.
    // The last page of the chain decides every bit left, when it holds the id itself.
    uint32_t word = 0;
    uint32_t decided = 0;
    for (const PropertyStore* page = this; page; page = page->instanced_)
    {
        const PropertyEntry* entry = page->entries_.Find(id);
        if (!entry)
            continue;
        const PropertyFlagsRecord& flags = entry->flags;
        const uint32_t stated = page->instanced_ ? flags.setMask : ~0u;
        word |= flags.values & stated & ~decided;
        decided |= stated;
    }
    return word;
}

bool PropertyStore::ChangeFlag(int32_t id, uint32_t mask, bool on, bool foldBack)
{
    mask &= PropertyFlags::StoredMask;
    PropertyStore* holder = nullptr;
    PropertyEntry* first = FindInChain(id, &holder);
    if (!first)
        return false;
    uint32_t wanted = on ? mask : 0;
    if (foldBack)
    {
        if (holder == this)
        {
            PropertyFlagsRecord& flags = first->flags;
            flags.setMask |= mask;
            flags.values = (flags.values & ~mask) | wanted;
            // Bits now equal to the inherited state are inherited again.
            if (instanced_ && instanced_->FindInChain(id) &&
                (instanced_->FlagsWord(id) & mask) == wanted)
            {
                flags.setMask &= ~mask;
                flags.values &= ~mask;
                if (flags.setMask == 0)
                    LocalizeFlags(id, 1);
            }
            return true;
        }
        // The pages before the holder hold nothing for the id: the word starts at the holder.
        if ((holder->FlagsWord(id) & mask) == wanted)
            return true;
    }
    PropertyEntry* own = MakeLocalEntry(id, 0);
    if (!own)
        return false;
    own->flags.setMask |= mask;
    own->flags.values = (own->flags.values & ~mask) | wanted;
    return true;
}

bool PropertyStore::FlagInheritState(int32_t id, uint32_t mask, bool deep) const
{
    if (!deep)
    {
        const PropertyEntry* own = entries_.Find(id);
        return !own || (own->flags.setMask & mask) == 0;
    }
    int stating = 0;
    for (const PropertyStore* page = this; page; page = page->instanced_)
    {
        const PropertyEntry* entry = page->entries_.Find(id);
        if (!entry || (entry->flags.setMask & mask) == 0)
            continue;
        if (page == this || ++stating > 1)
            return false;
    }
    return true;
}

bool PropertyStore::PinOrReleaseFlags(int32_t id, int operation, uint32_t mask)
{
    mask &= PropertyFlags::StoredMask;
    if (operation == 0)
    {
        if (!instanced_ || !instanced_->FindInChain(id))
            return false;
        uint32_t inherited = instanced_->FlagsWord(id);
        PropertyFlagsRecord* own = LocalizeFlags(id, 0);
        if (!own)
            return false;
        own->values = (own->values & ~mask) | (inherited & mask);
        own->setMask |= mask;
        return true;
    }
    if (operation == 1)
    {
        PropertyStore* holder = nullptr;
        PropertyEntry* first = FindInChain(id, &holder);
        if (first && holder == this)
        {
            first->flags.setMask &= ~mask;
            first->flags.values &= ~mask;
            if (first->flags.setMask == 0)
                LocalizeFlags(id, 1);
        }
        return first != nullptr;
    }
    return false;
}

PropertyFlagsRecord* PropertyStore::LocalizeFlags(int32_t id, int mode)
{
    if (mode == 0)
    {
        PropertyEntry* own = MakeLocalEntry(id, 0);
        return own ? &own->flags : nullptr;
    }
    if (mode == 1 && instanced_ && instanced_->FindInChain(id))
    {
        if (PropertyEntry* own = entries_.Find(id))
        {
            own->flags = PropertyFlagsRecord{0, 0};
            RemoveIfEmpty(own);
        }
    }
    return nullptr;
}

// --- Definition ---

const char* PropertyStore::NameOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition && definition->name ? definition->name : "";
}

PropertyTypeCode PropertyStore::TypeCodeOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition ? definition->baseCode : TypeCode::None;
}

PropertyStore* PropertyStore::TypePageOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition ? definition->typePage : nullptr;
}

void PropertyStore::LocalizeDefinition(int32_t id, int mode)
{
    if (mode != 1 || !instanced_ || !instanced_->DefinitionOf(id))
        return;
    if (PropertyEntry* own = entries_.Find(id))
    {
        if (own->definition)
        {
            ForgetInNameIndex(id, own->parentId, own->definition->name);
            own->definition->Release();
            own->definition = nullptr;
        }
        RemoveIfEmpty(own);
    }
}

// --- Whole pages ---

void PropertyStore::PromoteToClassRoot()
{
    PropertyStore* root = instanced_;
    if (!root)
        return;
    int32_t bound = entries_.IdBound();
    if (root->IdBound() > bound)
        bound = root->IdBound();
    // This page's entries are walked in id order beside the ids; it gains none meanwhile.
    int32_t ownIndex = 0;
    for (int32_t id = 0; id < bound; ++id)
    {
        PropertyStore* sourcePage = this;
        PropertyEntry* source = nullptr;
        if (ownIndex < entries_.Count() && entries_.At(ownIndex)->id == id)
            source = entries_.At(ownIndex++);
        else
            source = root->FindInChain(id, &sourcePage);
        if (!source)
            continue;
        PropertyEntry* target = root->MakeLocalEntry(id, 0);
        if (!target && !(target = InsertBelow(root->entries_, id, source->parentId)))
            continue;
        if (source != target)
        {
            if (source->definition)
            {
                source->definition->Retain();
                if (target->definition)
                {
                    root->ForgetInNameIndex(id, target->parentId, target->definition->name);
                    target->definition->Release();
                }
                target->definition = source->definition;
                root->nameIndex_.Insert(target->parentId, target->definition->name, id);
            }
            // The first object's own value moves to the class. One found below the class root
            // stays there, read through the chain until the class writes a default of its own:
            // a shared box would carry that write down into the lower page.
            if (sourcePage == this)
                target->ShareValueOf(*source);
            target->flags = source->flags;
            root->NoteOutsideParts(*target);
        }
        if (sourcePage == this)
            LeaveToInstanced(*source);
    }
    // Entries left holding nothing go in one pass rather than one shifting erase each.
    entries_.EraseEmpty();
}

void PropertyStore::LeaveToInstanced(PropertyEntry& own)
{
    const int32_t id = own.id;
    if (own.definition && instanced_->DefinitionOf(id))
    {
        ForgetInNameIndex(id, own.parentId, own.definition->name);
        own.definition->Release();
        own.definition = nullptr;
    }
    // Every id keeps a value: the own one goes only while the chain below holds one.
    if (own.value && instanced_->ValueOf(id))
        own.ReleaseValue();
    // The instanced page holds an entry for the id, so every flag is inherited again.
    own.flags = PropertyFlagsRecord{0, 0};
}

} // namespace kit
