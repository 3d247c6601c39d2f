// Definition attributes of a page chain's properties: label, user values, bounds, enum labels.
// Each applies to the first definition along the chain, shared with every page that takes it.
#include "objects/PropertyDefinition.h"
#include "objects/PropertyStore.h"

#include "foundation/KitMemory.h"
#include "foundation/KitStringList.h"
#include "foundation/ProcessHashKey.h"
#include "objects/ConvertValue.h"

#include <string_view>
#include <unordered_set>

namespace kit
{

namespace
{
uint64_t gEnumLabelEdits = 0;

bool IsEnumCode(PropertyTypeCode code)
{
    return code == TypeCode::Enum || code == TypeCode::StringList;
}

// The label list of an enum definition, made on first use; null for other codes.
KitStringList* EnumLabelsOf(PropertyDefinition* definition)
{
    if (!definition || !IsEnumCode(definition->baseCode))
        return nullptr;
    if (KitStringList* labels = definition->EnumLabels())
        return labels;
    KitStringList** place = definition->EnumLabelsPlace();
    if (!place)
        return nullptr;
    *place = KitNew<KitStringList>();
    return *place;
}

// The steps inserting and replacing a label share: TypeCode::None without a definition, the base
// code without a label list, the index of a label an enum already holds; otherwise the edit's
// result with the text (null reads as empty).
template <class Edit>
int32_t EditEnumLabel(PropertyDefinition* definition, const char* text, Edit&& edit)
{
    if (!definition)
        return TypeCode::None;
    KitStringList* labels = EnumLabelsOf(definition);
    if (!labels)
        return definition->baseCode;
    if (!text)
        text = "";
    if (definition->baseCode == TypeCode::Enum)
    {
        int32_t existing = labels->IndexOf(text);
        if (existing >= 0)
            return existing;
    }
    ++gEnumLabelEdits;
    return edit(*labels, text);
}
} // namespace

const char* PropertyStore::LabelOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition && definition->label ? definition->label : "";
}

bool PropertyStore::SetLabel(int32_t id, const char* label)
{
    PropertyDefinition* definition = DefinitionOf(id);
    if (!definition)
        return false;
    definition->label = label ? PropertyNamePool::Intern(label) : nullptr;
    return true;
}

int32_t PropertyStore::UserIntOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition ? definition->userInt : 0;
}

bool PropertyStore::SetUserInt(int32_t id, int32_t value)
{
    PropertyDefinition* definition = DefinitionOf(id);
    if (!definition)
        return false;
    definition->userInt = value;
    return true;
}

void* PropertyStore::UserPointerOf(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition ? definition->UserPointer() : nullptr;
}

bool PropertyStore::SetUserPointer(int32_t id, void* pointer)
{
    PropertyDefinition* definition = DefinitionOf(id);
    return definition && definition->SetUserPointer(pointer);
}

bool PropertyStore::HasBound(int32_t id, int slot) const
{
    if (slot < 0 || slot >= PropertyDefinition::kBoundSlots)
        return false;
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition && definition->BoundAt(slot);
}

bool PropertyStore::ReadBound(int32_t id, int slot, void* dst, PropertyTypeCode dstCode) const
{
    if (!HasBound(id, slot))
        return false;
    const PropertyDefinition* definition = DefinitionOf(id);
    return ConvertValue(dst, dstCode, definition->BoundAt(slot), definition->baseCode);
}

bool PropertyStore::StoreBound(int32_t id, int slot, const void* src, PropertyTypeCode srcCode)
{
    if (slot < 0 || slot >= PropertyDefinition::kBoundSlots)
        return false;
    PropertyDefinition* definition = DefinitionOf(id);
    if (!definition)
        return false;
    if (!definition->BoundAt(slot))
    {
        int32_t size = DataTypeSize(definition->baseCode);
        if (size <= 0)
            return false;
        void* fresh = KitMalloc(static_cast<size_t>(size));
        if (!fresh)
            return false;
        // A constructed value, so that converting into it is sound for every code, strings
        // and blobs included.
        if (!ConstructValueAt(definition->baseCode, fresh))
        {
            KitFree(fresh);
            return false;
        }
        void** place = definition->BoundPlace(slot);
        if (!place)
        {
            DestroyValueAt(definition->baseCode, fresh);
            KitFree(fresh);
            return false;
        }
        *place = fresh;
    }
    return ConvertValue(definition->BoundAt(slot), definition->baseCode, src, srcCode);
}

int32_t PropertyStore::AddEnumLabel(int32_t id, const char* text)
{
    PropertyDefinition* definition = DefinitionOf(id);
    KitStringList* labels = EnumLabelsOf(definition);
    if (!labels)
        return -1;
    if (!text)
        text = "";
    if (definition->baseCode == TypeCode::Enum && labels->IndexOf(text) >= 0)
        return -1;
    ++gEnumLabelEdits;
    return labels->InsertAt(labels->Count(), text, 0);
}

int32_t PropertyStore::AddEnumLabels(int32_t id, const KitStringList& texts)
{
    PropertyDefinition* definition = DefinitionOf(id);
    KitStringList* labels = EnumLabelsOf(definition);
    if (!labels)
        return -1;
    // A file may give an enum thousands of labels: a set of those present spares a search of
    // the list per label, keyed so that the file cannot choose labels that share a bucket.
    const bool unique = definition->baseCode == TypeCode::Enum;
    std::unordered_set<std::string_view, KeyedTextHash> present;
    if (unique)
        for (int i = 0; i < labels->Count(); ++i)
            present.insert(labels->TextAt(i));
    const int count = texts.Count();
    int32_t added = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* text = texts.TextAt(i);
        if (unique && !present.insert(text).second)
            continue;
        ++gEnumLabelEdits;
        if (labels->Append(text) < 0)
            break;
        ++added;
    }
    return added;
}

int32_t PropertyStore::InsertEnumLabel(int32_t id, int32_t index, const char* text)
{
    return EditEnumLabel(DefinitionOf(id), text,
                         [index](KitStringList& labels, const char* label)
                         { return labels.InsertAt(index, label, 0); });
}

int32_t PropertyStore::ReplaceEnumLabel(int32_t id, int32_t index, const char* text)
{
    return EditEnumLabel(DefinitionOf(id), text,
                         [index](KitStringList& labels, const char* label)
                         { return labels.SetTextAt(index, label) ? 1 : 0; });
}

void PropertyStore::RemoveEnumLabelAt(int32_t id, int32_t index)
{
    if (KitStringList* labels = EnumLabelsOf(DefinitionOf(id)))
    {
        ++gEnumLabelEdits;
        labels->RemoveAt(index);
    }
}

uint64_t PropertyStore::EnumLabelEditCount()
{
    return gEnumLabelEdits;
}

int32_t PropertyStore::EnumLabelCount(int32_t id) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    return definition && definition->EnumLabels() ? definition->EnumLabels()->Count() : 0;
}

const char* PropertyStore::EnumLabelAt(int32_t id, int32_t index) const
{
    const PropertyDefinition* definition = DefinitionOf(id);
    if (!definition)
        return "";
    const KitStringList* labels = definition->EnumLabels();
    if (!IsEnumCode(definition->baseCode) || !labels || index < 0 || index >= labels->Count())
        return nullptr;
    return labels->TextAt(index);
}

} // namespace kit
