/*
 * Forwards each handle operation to the page's store together with the handle's id, testing the
 * page first so that a null handle never reaches the store. A handle keeps nothing but its (page,
 * id) pair. Look-ups and navigation therefore come back as new handles on the same page, built
 * from whatever id the store returns. Instance queries turn the store's pages back into their
 * owner objects. Connection operations act on the end of the holder that HolderOf finds for the
 * id.
 */
#include "objects/PropertyHandle.h"

#include "objects/ConnectionHolder.h"
#include "objects/DataTypeRef.h"

#include <cstdint>

namespace kit
{

bool PropertyHandle::LessThan(const PropertyHandle& other) const
{
    // The pointers are compared as integers because relational comparison of unrelated pointers is
    // unspecified in C++. Integers give a total order that is stable for as long as the pages
    // live. For example, two handles on one page with ids 3 and 5 order as 3 before 5.
    auto address = reinterpret_cast<uintptr_t>(page_);
    auto otherAddress = reinterpret_cast<uintptr_t>(other.page_);
    if (address != otherAddress)
        return address < otherAddress;
    return id_ < other.id_;
}

bool PropertyHandle::Remove()
{
    // The handle is reset only after the store succeeds. On failure it still names the property,
    // so the caller can keep using it.
    if (!PropertyStore::Remove(page_, id_))
        return false;
    *this = PropertyHandle();
    return true;
}

bool PropertyHandle::PromoteToClassRoot()
{
    // Only the root id 0 may be promoted. The store call returns nothing, so reaching it counts as
    // success.
    if (!page_ || id_ != 0)
        return false;
    page_->PromoteToClassRoot();
    return true;
}

void PropertyHandle::SetOwner(FbxObject* owner)
{
    if (page_)
        page_->SetOwner(owner);
}

FbxObject* PropertyHandle::OwnerObject() const
{
    return page_ ? page_->Owner() : nullptr;
}

void PropertyHandle::PushNameIndex()
{
    if (page_)
        page_->PushNameIndex();
}

void PropertyHandle::PopNameIndex()
{
    if (page_)
        page_->PopNameIndex();
}

DataTypeRef PropertyHandle::DataType() const
{
    if (!page_)
        return DataTypeRef();
    // The type is the type page of this id's definition, addressed at that page's root id 0.
    return DataTypeRef(page_->TypePageOf(id_), 0);
}

PropertyHandle PropertyHandle::CreateChild(const char* name, const DataTypeRef& type) const
{
    if (!page_)
        return PropertyHandle();
    // A child lives on its parent's page, so only the id changes. The id AddChild returns is taken
    // as it stands.
    return PropertyHandle(page_, page_->AddChild(id_, name, type.Page()));
}

PropertyHandle PropertyHandle::FindChild(const char* name, bool caseSensitive) const
{
    if (!page_)
        return PropertyHandle();
    // A null type page means no type filter, unlike FindChildOfType, which passes the type's page.
    return PropertyHandle(page_, page_->FindChildId(id_, name, nullptr, caseSensitive));
}

PropertyHandle PropertyHandle::FindChildOfType(const char* name, const DataTypeRef& type,
                                               bool caseSensitive) const
{
    if (!page_)
        return PropertyHandle();
    return PropertyHandle(page_, page_->FindChildId(id_, name, type.Page(), caseSensitive));
}

PropertyHandle PropertyHandle::FindByPath(const char* path, const char* separators,
                                          bool caseSensitive) const
{
    if (!page_)
        return PropertyHandle();
    // The path is resolved starting from this handle's id, not from the page root.
    return PropertyHandle(page_, page_->FindByPath(id_, path, nullptr, caseSensitive, separators));
}

PropertyHandle PropertyHandle::FindByPath(std::string_view path, char separator, bool caseSensitive,
                                          PropertyHandle* lastParent) const
{
    // lastParent is cleared before the page test, so a null handle leaves it null rather than
    // stale.
    if (lastParent)
        *lastParent = PropertyHandle();
    if (!page_)
        return PropertyHandle();
    // The store fills parentId only when the caller asked for lastParent, because the pointer
    // passed is null otherwise. Without a fill it stays -1.
    int32_t parentId = -1;
    const int32_t found =
        page_->FindByPath(id_, path, caseSensitive, separator, lastParent ? &parentId : nullptr);
    if (lastParent)
        *lastParent = PropertyHandle(page_, parentId);
    return PropertyHandle(page_, found);
}

PropertyHandle PropertyHandle::Parent() const
{
    return page_ ? PropertyHandle(page_, page_->ParentId(id_)) : PropertyHandle();
}

PropertyHandle PropertyHandle::FirstChild() const
{
    return page_ ? PropertyHandle(page_, page_->FirstChildId(id_)) : PropertyHandle();
}

PropertyHandle PropertyHandle::NextSibling() const
{
    return page_ ? PropertyHandle(page_, page_->NextSiblingId(id_)) : PropertyHandle();
}

PropertyHandle PropertyHandle::FirstDescendant() const
{
    return page_ ? PropertyHandle(page_, page_->FirstDescendantId(id_)) : PropertyHandle();
}

PropertyHandle PropertyHandle::NextDescendant(const PropertyHandle& current) const
{
    if (!page_)
        return PropertyHandle();
    // Only current's id is used and its page is not checked. Passing a handle of another page
    // walks this page by a foreign id.
    return PropertyHandle(page_, page_->NextDescendantId(id_, current.id_));
}

bool PropertyHandle::IsDescendantOf(const PropertyHandle& ancestor) const
{
    // Ancestry is only defined within one page, so the page test comes before the store is asked.
    return page_ && page_ == ancestor.page_ && page_->IsDescendant(id_, ancestor.id_);
}

bool PropertyHandle::IsChildOf(const PropertyHandle& parent) const
{
    return page_ && page_ == parent.page_ && page_->ParentId(id_) == parent.id_;
}

bool PropertyHandle::IsInstance() const
{
    // True only when an instanced page exists and that page has an owner. An instanced page
    // without an owner counts as no instance.
    return InstancedObject() != nullptr;
}

FbxObject* PropertyHandle::InstancedObject() const
{
    const PropertyStore* instanced = page_ ? page_->InstancedPage() : nullptr;
    return instanced ? instanced->Owner() : nullptr;
}

int32_t PropertyHandle::InstanceCount() const
{
    return page_ ? page_->InstanceCount() : 0;
}

FbxObject* PropertyHandle::InstanceAt(int32_t index) const
{
    const PropertyStore* instance = page_ ? page_->InstanceAt(index) : nullptr;
    // An index the store cannot resolve, or a page without an owner, gives null.
    return instance ? instance->Owner() : nullptr;
}

void PropertyHandle::DestroyEndViews() const
{
    // Without a holder for the id nothing is touched.
    if (ConnectionHolder* holder = page_ ? page_->HolderOf(id_) : nullptr)
        holder->End().DestroyViews();
}

void PropertyHandle::DropEndLinks() const
{
    if (ConnectionHolder* holder = page_ ? page_->HolderOf(id_) : nullptr)
        holder->End().DropLinks();
}

const char* PropertyHandle::NameOf() const
{
    return page_ ? page_->NameOf(id_) : "";
}

PropertyTypeCode PropertyHandle::TypeCodeOf() const
{
    return page_ ? page_->TypeCodeOf(id_) : TypeCode::None;
}

bool PropertyHandle::ReadValue(void* dst, PropertyTypeCode dstCode) const
{
    return page_ && page_->ReadValue(id_, dst, dstCode);
}

bool PropertyHandle::WriteValue(const void* src, PropertyTypeCode srcCode, bool compareFirst) const
{
    return page_ && page_->WriteValue(id_, src, srcCode, compareFirst);
}

bool PropertyHandle::ForceValueInherit(int state) const
{
    return page_ && page_->ForceValueInherit(id_, state);
}

bool PropertyHandle::ValueSource(bool deep) const
{
    return page_ && page_->ValueSource(id_, deep);
}

bool PropertyHandle::ReadDeepestValue(void* dst, PropertyTypeCode dstCode) const
{
    return page_ && page_->ReadDeepestValue(id_, dst, dstCode);
}

uint32_t PropertyHandle::FlagsWord() const
{
    return page_ ? page_->FlagsWord(id_) : 0;
}

bool PropertyHandle::ChangeFlag(uint32_t mask, bool on, bool foldBack) const
{
    return page_ && page_->ChangeFlag(id_, mask, on, foldBack);
}

bool PropertyHandle::FlagInheritState(uint32_t mask, bool deep) const
{
    // Unlike the other queries, a null page answers true here.
    return !page_ || page_->FlagInheritState(id_, mask, deep);
}

bool PropertyHandle::PinOrReleaseFlags(int operation, uint32_t mask) const
{
    return page_ && page_->PinOrReleaseFlags(id_, operation, mask);
}

const char* PropertyHandle::LabelOf() const
{
    return page_ ? page_->LabelOf(id_) : "";
}

bool PropertyHandle::SetLabel(const char* label) const
{
    return page_ && page_->SetLabel(id_, label);
}

int32_t PropertyHandle::UserIntOf() const
{
    return page_ ? page_->UserIntOf(id_) : 0;
}

bool PropertyHandle::SetUserInt(int32_t value) const
{
    return page_ && page_->SetUserInt(id_, value);
}

void* PropertyHandle::UserPointerOf() const
{
    return page_ ? page_->UserPointerOf(id_) : nullptr;
}

bool PropertyHandle::SetUserPointer(void* pointer) const
{
    return page_ && page_->SetUserPointer(id_, pointer);
}

bool PropertyHandle::HasBound(int slot) const
{
    return page_ && page_->HasBound(id_, slot);
}

bool PropertyHandle::ReadBound(int slot, void* dst, PropertyTypeCode dstCode) const
{
    return page_ && page_->ReadBound(id_, slot, dst, dstCode);
}

bool PropertyHandle::StoreBound(int slot, const void* src, PropertyTypeCode srcCode) const
{
    return page_ && page_->StoreBound(id_, slot, src, srcCode);
}

int32_t PropertyHandle::AddEnumLabel(const char* text) const
{
    // -1 is the failure result shared with AddEnumLabels, while InsertEnumLabel and
    // ReplaceEnumLabel give 0 on a null page.
    return page_ ? page_->AddEnumLabel(id_, text) : -1;
}

int32_t PropertyHandle::AddEnumLabels(const KitStringList& texts) const
{
    return page_ ? page_->AddEnumLabels(id_, texts) : -1;
}

int32_t PropertyHandle::InsertEnumLabel(int32_t index, const char* text) const
{
    return page_ ? page_->InsertEnumLabel(id_, index, text) : 0;
}

int32_t PropertyHandle::ReplaceEnumLabel(int32_t index, const char* text) const
{
    return page_ ? page_->ReplaceEnumLabel(id_, index, text) : 0;
}

void PropertyHandle::RemoveEnumLabelAt(int32_t index) const
{
    if (page_)
        page_->RemoveEnumLabelAt(id_, index);
}

int32_t PropertyHandle::EnumLabelCount() const
{
    return page_ ? page_->EnumLabelCount(id_) : 0;
}

const char* PropertyHandle::EnumLabelAt(int32_t index) const
{
    // An empty text, never null, so callers can print the result without a check.
    return page_ ? page_->EnumLabelAt(id_, index) : "";
}

} // namespace kit
