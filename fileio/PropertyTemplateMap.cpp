/*
 * Keeps one template object per exact class and copies what it gives onto new objects. On the
 * first ApplyTo for a class, NoteEntries walks the template's properties once and records those
 * that have an own value or stated flags. Each ApplyTo then replays those entries through
 * ApplyEntry while a name-index batch is open on the object. The map owns its template objects:
 * AddTemplate destroys rejected ones, DestroyTemplates destroys all of them, and Clear hands them
 * back unowned.
 */
#include "fileio/PropertyTemplateMap.h"

#include "fileio/PropertyIndexBatchScope.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"

namespace kit
{

namespace
{

constexpr const char* kTemplateSuffix = "_TemplateObject";

// The object's property that is the template's property: the one of the same id when both
// share its definition (a property of their class), else the one of the same path.
PropertyRef SameProperty(const PropertyRef& objectRoot, const PropertyRef& source,
                         const KitString& path)
{
    // Matching by id is used only when both pages hold the very same definition for that id;
    // otherwise the object is searched by path.
    const PropertyDefinition* definition = source.Page()->DefinitionOf(source.Id());
    if (definition && objectRoot.Page()->DefinitionOf(source.Id()) == definition)
        return PropertyRef(objectRoot.Page(), source.Id());
    return objectRoot.FindChildByPath(path, true);
}

} // namespace

FbxObject* PropertyTemplateMap::MakeTemplateObject(FbxObjectManager* manager, ClassRef classRef)
{
    if (!manager || classRef.IsNull())
        return nullptr;
    // For a class named FbxNode, the template is named "FbxNode_TemplateObject".
    KitString name = KitString(ClassInfo::ClassName(classRef)) + kTemplateSuffix;
    FbxObject* templateObject = manager->CreateObject(classRef, name);
    // Untracking keeps the template off the manager's object list, which is why the map has to
    // destroy it itself.
    if (templateObject)
        manager->UntrackObject(templateObject);
    return templateObject;
}

std::pair<FbxObject*, bool> PropertyTemplateMap::Insert(ClassRef classRef,
                                                        FbxObject* templateObject)
{
    // Insert keeps an existing entry, so a second template for the same class leaves the first in
    // place and reports inserted as false.
    auto [entry, inserted] = templates_.Insert(classRef.Info(), Template());
    if (inserted)
        entry->second.object = templateObject;
    return {entry->second.object, inserted};
}

bool PropertyTemplateMap::AddTemplate(ClassRef classRef, FbxObject* templateObject)
{
    if (!classRef.IsNull() && Insert(classRef, templateObject).second)
        return true;
    // Nothing else holds a template object: one the map does not keep is destroyed here.
    if (templateObject)
        templateObject->DropObject(false);
    return false;
}

FbxObject* PropertyTemplateMap::TemplateOf(ClassRef classRef) const
{
    const auto* entry = templates_.Lookup(classRef.Info());
    return entry ? entry->second.object : nullptr;
}

std::vector<PropertyTemplateMap::TemplateEntry>
PropertyTemplateMap::NoteEntries(const FbxObject& templateObject)
{
    std::vector<TemplateEntry> entries;
    const PropertyRef classPage = templateObject.ClassPage();
    for (PropertyRef property = templateObject.PropertyWalkStart(); property.Exists();
         property = templateObject.PropertyWalkNext(property))
    {
        // An object takes a template value only where it has its class's value, so a template
        // value equal to the class's changes nothing and need not be copied to every object.
        bool ownValue = property.ValueSourceState() == 0;
        // A property whose value state is 0 counts as its own only when the class page lacks its
        // definition or holds a different value. With no class page, every such property counts.
        if (ownValue && classPage.Exists())
        {
            const PropertyRef classProperty(classPage.Page(), property.Id());
            ownValue = classPage.Page()->DefinitionOf(property.Id()) == nullptr ||
                       !property.ValueEquals(classProperty);
        }
        // Properties that neither give a value nor state a flag produce no entry.
        if (!ownValue && !HasAnyFlag(property))
            continue;
        uint32_t stated = 0;
        // Tests the bits of StoredMask one at a time from bit 0, ending at the first bit outside
        // it, and keeps each bit that the template's own page states.
        for (uint32_t bit = 1; bit & PropertyFlags::StoredMask; bit <<= 1)
            if (!property.IsFlagInheritedShallow(bit))
                stated |= bit;
        const PropertyRef parent = property.ParentProperty();
        // The parent path stays empty for a child of the root, and ApplyEntry then creates a
        // missing property directly under the object's root.
        entries.push_back({property, property.PathName(),
                           parent.IsRoot() ? KitString() : parent.PathName(), stated, ownValue});
    }
    return entries;
}

void PropertyTemplateMap::ApplyEntry(const PropertyRef& objectRoot, const TemplateEntry& entry)
{
    const PropertyRef& source = entry.source;
    PropertyRef target = SameProperty(objectRoot, source, entry.path);
    // A property the object lacks is created under its parent as a copy of the template's, with
    // its value. No flags are applied in that case, and nothing happens when the parent is missing
    // too.
    if (!target.Exists())
    {
        PropertyRef parent = entry.parentPath.IsEmptyText()
                                 ? objectRoot
                                 : objectRoot.FindChildByPath(entry.parentPath, true);
        if (parent.Exists())
            parent.CreateCopyUnder(source, false).CopyValueFrom(source);
        return;
    }
    // An own value is copied only where the object has not overridden the value itself.
    if (entry.ownValue && !target.IsValueOverridden())
        target.CopyValueFrom(source);
    if (entry.statedFlags == 0)
        return;
    const uint32_t values = source.FlagsWord();
    for (uint32_t bits = entry.statedFlags; bits != 0; bits &= bits - 1)
    {
        // bits & (~bits + 1) isolates the lowest set bit: for bits = 0b1100 it gives 0b0100, and
        // bits &= bits - 1 then leaves 0b1000.
        const uint32_t bit = bits & (~bits + 1);
        // Only flags that the object still inherits take the template's value; flags the object
        // states stay as they are.
        if (target.IsFlagInheritedShallow(bit))
            target.ChangeFlag(bit, (values & bit) != 0);
    }
}

bool PropertyTemplateMap::ApplyTo(FbxObject* object) const
{
    if (!object)
        return false;
    ClassRef classRef = object->RuntimeClass();
    const auto* found = classRef.IsNull() ? nullptr : templates_.Lookup(classRef.Info());
    if (!found || !found->second.object)
        return false;
    const Template& applied = found->second;
    // The entries are noted on first use. noted and entries are mutable so that this const method
    // can fill them, and later changes to the template's flags or property set are not seen.
    if (!applied.noted)
    {
        applied.entries = NoteEntries(*applied.object);
        applied.noted = true;
    }
    // The batch stays open for the whole loop, so every path look-up and every created property
    // goes through the object's name index.
    PropertyIndexBatchScope batch(*object);
    const PropertyRef& objectRoot = object->RootProperty();
    for (const TemplateEntry& entry : applied.entries)
        ApplyEntry(objectRoot, entry);
    return true;
}

void PropertyTemplateMap::Clear()
{
    templates_.Clear();
}

void PropertyTemplateMap::DestroyTemplates()
{
    // Every held template is dropped before Clear empties the map, so no entry is left pointing at
    // a destroyed object.
    for (auto& [classInfo, held] : templates_)
        if (held.object)
            held.object->DropObject(false);
    Clear();
}

bool PropertyTemplateMap::HasAnyFlag(const PropertyRef& property)
{
    return !property.IsFlagInheritedShallow(PropertyFlags::StoredMask);
}

} // namespace kit
