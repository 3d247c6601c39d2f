// The property templates of one read: for a class, a template object whose properties hold the
// values and flags that every object of exactly that class starts from (a file's "Definitions"
// section gives them). The map owns its template objects, which the manager does not track;
// the first template of a class wins. A template is complete before it is first applied: what
// it holds is then noted once, and only its values are read again for every object.
#pragma once

#include "foundation/KitMap.h"
#include "foundation/KitString.h"
#include "objects/ClassInfo.h"
#include "objects/PropertyRef.h"

#include <utility>
#include <vector>

namespace kit
{

class FbxObject;
class FbxObjectManager;
class PropertyRef;

class PropertyTemplateMap
{
public:
    PropertyTemplateMap() = default;
    PropertyTemplateMap(const PropertyTemplateMap&) = delete;
    PropertyTemplateMap& operator=(const PropertyTemplateMap&) = delete;
    ~PropertyTemplateMap() { DestroyTemplates(); }

    // A template object for the class, named class name + "_TemplateObject", made in the
    // manager and taken off its object list; null for a null class or when it cannot be made.
    static FbxObject* MakeTemplateObject(FbxObjectManager* manager, ClassRef classRef);

    // The template kept for the class and whether it is the given one; a class that has one
    // keeps it and the given template stays the caller's.
    std::pair<FbxObject*, bool> Insert(ClassRef classRef, FbxObject* templateObject);
    // Inserts, or destroys the template when the class is null or already has one; true when
    // the template was kept.
    bool AddTemplate(ClassRef classRef, FbxObject* templateObject);
    // Null when the class has no template.
    FbxObject* TemplateOf(ClassRef classRef) const;
    int Count() const { return templates_.Count(); }

    // Gives the object the template values of its run-time class (parents are not tried):
    // own template values replace values the object only inherits, template flags stated on
    // the template replace flags the object does not state, and template properties the object
    // lacks are created on it. True when a template was applied.
    bool ApplyTo(FbxObject* object) const;

    // Forgets every template without destroying it: the template objects become the caller's.
    void Clear();
    // Destroys every template object, in class order, then forgets them.
    void DestroyTemplates();

    // Whether one of the 23 stored flag bits is stated on the property's own page.
    static bool HasAnyFlag(const PropertyRef& property);

private:
    // What a template gives: one entry per property with its own value or stated flags.
    struct TemplateEntry
    {
        PropertyRef source;
        KitString path;       // below the root, "|" between nested names
        KitString parentPath; // empty for a child of the root
        uint32_t statedFlags; // the flag bits the template states itself
        bool ownValue;
    };
    struct Template
    {
        FbxObject* object = nullptr;
        // Noted on the first application.
        mutable bool noted = false;
        mutable std::vector<TemplateEntry> entries;
    };

    static std::vector<TemplateEntry> NoteEntries(const FbxObject& templateObject);
    static void ApplyEntry(const PropertyRef& objectRoot, const TemplateEntry& entry);

    KitMap<ClassInfo*, Template> templates_;
};

} // namespace kit
