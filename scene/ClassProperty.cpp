#include "scene/ClassProperty.h"

#include "foundation/DoubleTuples.h"
#include "foundation/KitString.h"
#include "foundation/KitStringList.h"
#include "objects/ClassBuildRecord.h"
#include "objects/PropertyDefinition.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"

#include <cstring>

namespace kit
{

namespace
{

// The default is the class value: written as it is, without comparing.
void WriteDefault(const PropertyRef& property, const ClassDefault& value)
{
    switch (value.code)
    {
    case TypeCode::Bool:
    {
        const bool flag = value.integer != 0;
        property.WriteTyped(&flag, TypeCode::Bool, false);
        break;
    }
    case TypeCode::Integer:
    {
        const int32_t number = int32_t(value.integer);
        property.WriteTyped(&number, TypeCode::Integer, false);
        break;
    }
    case TypeCode::ULongLong:
    {
        const uint64_t bits = uint64_t(value.integer);
        property.WriteTyped(&bits, TypeCode::ULongLong, false);
        break;
    }
    case TypeCode::Double:
        property.WriteTyped(&value.vector[0], TypeCode::Double, false);
        break;
    case TypeCode::Double3:
    {
        const double3 triple{{value.vector[0], value.vector[1], value.vector[2]}};
        property.WriteTyped(&triple, TypeCode::Double3, false);
        break;
    }
    case TypeCode::String:
    {
        const KitString text(value.text);
        property.WriteTyped(&text, TypeCode::String, false);
        break;
    }
    case TypeCode::Time:
    {
        const TimeValue time(value.integer);
        property.WriteTyped(&time, TypeCode::Time, false);
        break;
    }
    case TypeCode::Reference:
        // No object: whatever is linked goes.
        if (property.NotifyBeforeSet())
            property.UnlinkAllSources();
        break;
    default:
        break;
    }
}

// Whether an enum's labels begin with the texts, in order: adding each again then changes
// nothing. Enums with unique labels only; a list that allows duplicates grows on every add.
bool HoldsLabelsInOrder(const PropertyDefinition* definition, EnumLabels texts)
{
    if (!definition || definition->baseCode != TypeCode::Enum || !definition->EnumLabels())
        return false;
    const KitStringList& labels = *definition->EnumLabels();
    int index = 0;
    for (EnumLabels text = texts; *text; ++text, ++index)
    {
        const char* held = index < labels.Count() ? labels.TextAt(index) : nullptr;
        if (!held || std::strcmp(held, *text) != 0)
            return false;
    }
    return true;
}

// What every object's step gives its property besides the value: flag 1 and the enum texts.
void MarkAsClassProperty(const PropertyRef& property, const ClassPropertyDecl& decl)
{
    property.ChangeFlag(PropertyFlags::ClassDefined, true);
    if (decl.labels)
        for (EnumLabels label = decl.labels; *label; ++label)
            property.AddEnumLabel(*label);
}

// Whether the class entry's enum begins with the labels, in order. The texts are compared once
// per step of the class's record, again only after some enum label was edited.
[[gnu::noinline]] bool ClassHoldsLabels(const PropertyEntry& classEntry, EnumLabels labels,
                                        ClassBuildSession& build)
{
    if (build.KnowsLabelsHeld(labels))
        return true;
    if (!HoldsLabelsInOrder(classEntry.definition, labels))
        return false;
    build.NoteLabelsHeld(labels);
    return true;
}

// Whether the object's page holds nothing of its own and instances the class root page
// directly (which the page does while the building replays, and which instances nothing): as a
// new object's page does until a step that the record does not know changes it.
bool PageHoldsNothing(const PropertyStore& page)
{
    return page.OwnEntryCount() == 0 && !page.InstancedPage()->InstancedPage();
}

// Whether the class root page's entry has flag 1 and the enum texts.
bool ClassMarks(const PropertyEntry& classEntry, const ClassPropertyDecl& decl,
                ClassBuildSession& build)
{
    if (!(classEntry.flags.values & PropertyFlags::ClassDefined))
        return false;
    return !decl.labels || ClassHoldsLabels(classEntry, decl.labels, build);
}

// Whether marking a replayed property would change nothing: the object's page states none of
// its flags, and the class root page has flag 1 and the enum texts in its entry.
bool MarkedByClass(const PropertyStore& page, const PropertyEntry& classEntry,
                   const ClassPropertyDecl& decl, ClassBuildSession& build)
{
    if (page.InstancedPage()->InstancedPage() ||
        (page.OwnEntryCount() != 0 && page.OwnEntry(classEntry.id)))
        return false;
    return ClassMarks(classEntry, decl, build);
}

// A replayed property that the class does not mark as the step would.
[[gnu::noinline]] PropertyRef MarkReplayed(const PropertyRef& replayed,
                                           const ClassPropertyDecl& decl)
{
    MarkAsClassProperty(replayed, decl);
    return replayed;
}

// The step as the first object takes it, and any later one whose property the class's record
// does not name: a reuse creation.
[[gnu::noinline]] PropertyRef CreateClassProperty(const PropertyRef& parent,
                                                  const ClassPropertyDecl& decl, bool firstObject)
{
    bool existed = false;
    PropertyRef property = parent.CreateChild(DataTypeOf(decl.type), decl.name, "", true, &existed);
    if (!property.Exists())
        return property;
    if (firstObject || !existed)
    {
        if (decl.flags)
            property.ChangeFlag(decl.flags, true);
        WriteDefault(property, decl.value);
    }
    MarkAsClassProperty(property, decl);
    return property;
}

} // namespace

PropertyRef BuildClassProperty(const PropertyRef& parent, const ClassPropertyDecl& decl,
                               bool firstObject)
{
    // Later objects take the class root page's property that the class's record names, as the
    // reuse look-up would. It holds everything the step would give it unless a flag or the
    // labels were changed through some object since.
    ClassBuildSession* build =
        !firstObject && parent.Exists() && decl.name ? parent.Page()->Build() : nullptr;
    if (const PropertyEntry* classEntry =
            build ? build->ReplayDeclared(parent.Id(), decl.name) : nullptr)
    {
        const PropertyRef replayed(parent.Page(), classEntry->id);
        return MarkedByClass(*parent.Page(), *classEntry, decl, *build) ? replayed
                                                                : MarkReplayed(replayed, decl);
    }
    return CreateClassProperty(parent, decl, firstObject);
}

void BuildClassPropertyRun(const PropertyRef& parent, const ClassPropertyDecl* const* decls,
                           PropertyRef* const* targets, size_t count, bool firstObject)
{
    // Read once: the targets lie in the object beside its root property, so every store into
    // one would have the parent read again.
    PropertyStore* const page = parent.Exists() ? parent.Page() : nullptr;
    const int32_t parentId = parent.Id();
    ClassBuildSession* build = !firstObject && page ? page->Build() : nullptr;
    bool trusted = build && build->ReplaysTrustedRecord();
    // A page that holds nothing states nothing of any class entry's property.
    bool holdsNothing = trusted && PageHoldsNothing(*page);
    for (size_t i = 0; i < count; ++i)
    {
        const ClassPropertyDecl& decl = *decls[i];
        const PropertyEntry* classEntry = trusted ? build->TakeKnown(parentId, decl.name) : nullptr;
        if (classEntry && (holdsNothing ? ClassMarks(*classEntry, decl, *build)
                                        : MarkedByClass(*page, *classEntry, decl, *build)))
        {
            *targets[i] = PropertyRef(page, classEntry->id);
            continue;
        }
        // Any other step may change the pages: the record's trust is asked again after it.
        *targets[i] = classEntry ? MarkReplayed(PropertyRef(page, classEntry->id), decl)
                                 : BuildClassProperty(parent, decl, firstObject);
        trusted = build && build->ReplaysTrustedRecord();
        holdsNothing = trusted && PageHoldsNothing(*page);
    }
}

} // namespace kit
