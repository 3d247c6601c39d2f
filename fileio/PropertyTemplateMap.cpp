#include "fileio/PropertyTemplateMap.h"

#include "fileio/PropertyIndexBatchScope.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyEntry.h"

namespace kit
{

namespace
{

constexpr const char* kTemplateSuffix = "_TemplateObject";

// The property of the object at the template property's place, or the parent it would go
// under when the object lacks it (invalid when that parent is missing too).
PropertyRef MatchOnObject(const PropertyRef& objectRoot, const PropertyRef& templateProperty,
                          bool& found)
{
    PropertyRef match = objectRoot.FindChildByPath(templateProperty.PathName(), true);
    found = match.Exists();
    if (found)
        return match;
    PropertyRef templateParent = templateProperty.ParentProperty();
    if (templateParent.IsRoot())
        return objectRoot;
    return objectRoot.FindChildByPath(templateParent.PathName(), true);
}

void ApplyProperty(const PropertyRef& objectRoot, const PropertyRef& source)
{
    const bool ownValue = source.ValueSourceState() == 0;
    const bool statedFlags = PropertyTemplateMap::HasAnyFlag(source);
    if (!ownValue && !statedFlags)
        return;
    bool found = false;
    PropertyRef target = MatchOnObject(objectRoot, source, found);
    if (!found)
    {
        if (target.Exists())
            target.CreateCopyUnder(source, false).CopyValueFrom(source);
        return;
    }
    if (ownValue && !target.IsValueOverridden())
        target.CopyValueFrom(source);
    if (!statedFlags)
        return;
    for (uint32_t bit = 1; bit & PropertyFlags::StoredMask; bit <<= 1)
        if (!source.IsFlagInheritedShallow(bit) && target.IsFlagInheritedShallow(bit))
            target.ChangeFlag(bit, source.HasFlag(bit));
}

} // namespace

FbxObject* PropertyTemplateMap::MakeTemplateObject(FbxObjectManager* manager, ClassRef classRef)
{
    if (!manager || classRef.IsNull())
        return nullptr;
    KitString name = ClassInfo::ClassName(classRef) + kTemplateSuffix;
    FbxObject* templateObject = manager->CreateObject(classRef, name);
    if (templateObject)
        manager->UntrackObject(templateObject);
    return templateObject;
}

std::pair<FbxObject*, bool> PropertyTemplateMap::Insert(ClassRef classRef,
                                                        FbxObject* templateObject)
{
    auto [entry, inserted] = templates_.Insert(classRef.Info(), templateObject);
    return {entry->second, inserted};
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
    return entry ? entry->second : nullptr;
}

bool PropertyTemplateMap::ApplyTo(FbxObject* object) const
{
    if (!object)
        return false;
    ClassRef classRef = object->RuntimeClass();
    FbxObject* templateObject = classRef.IsNull() ? nullptr : TemplateOf(classRef);
    if (!templateObject)
        return false;
    PropertyIndexBatchScope batch(*object);
    const PropertyRef& objectRoot = object->RootProperty();
    for (PropertyRef property = templateObject->PropertyWalkStart(); property.Exists();
         property = templateObject->PropertyWalkNext(property))
        ApplyProperty(objectRoot, property);
    return true;
}

void PropertyTemplateMap::DestroyTemplates()
{
    for (auto& [classInfo, templateObject] : templates_)
        if (templateObject)
            templateObject->DropObject(false);
    templates_.Clear();
}

bool PropertyTemplateMap::HasAnyFlag(const PropertyRef& property)
{
    return !property.IsFlagInheritedShallow(PropertyFlags::StoredMask);
}

} // namespace kit
