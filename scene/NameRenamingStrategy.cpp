/*
 * Renames each object of a fixed list of classes in a document, then writes the record's
 * name-space and name back to it. Encoding goes through EncodeName, which remembers each resulting
 * name in names_, so repeats get clash counts until ResetNames. Decoding keeps no state: it cuts
 * clash counts and applies case tags. Fbx6NameDecodingStrategy also numbers names spelled "SCENE"
 * in any case from a process-wide counter, and skips shape attributes when encoding.
 */
#include "scene/NameRenamingStrategy.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectFilter.h"
#include "scene/NameRenaming.h"

namespace kit
{

namespace
{

// The walked classes; those of later layers are found by name once registered.
const ClassByName kWalkedClasses[] = {
    ClassByName("FbxNode"),
    ClassByName("FbxNodeAttribute"),
    ClassByName("FbxPose"),
    ClassByName("FbxGlobalSettings"),
    ClassByName("FbxSurfaceMaterial"),
    ClassByName("FbxTexture"),
    ClassByName("FbxVideo"),
    ClassByName("FbxDeformer"),
    ClassByName("FbxSubDeformer"),
};
// Looked up by name like the walked classes; a class that is not registered reads as null.
const ClassByName kNodeAttribute("FbxNodeAttribute");
const ClassByName kShape("FbxShape");

// Process-wide, as the 6.x files number their scenes.
int32_t gSceneNameCount = 1;

} // namespace

bool NameRenamingStrategy::DecodeScene(FbxDocument* scene)
{
    return WalkScene(scene, false);
}

bool NameRenamingStrategy::EncodeScene(FbxDocument* scene)
{
    return WalkScene(scene, true);
}

bool NameRenamingStrategy::WalkScene(FbxDocument* scene, bool encode)
{
    if (!scene)
        return false;
    bool changed = false;
    const PropertyRef& members = scene->RootProperty();
    // Classes that are not registered are skipped. The classes are walked in array order, which
    // fixes the order in which names are remembered and counted.
    for (const ClassByName& walked : kWalkedClasses)
    {
        const ClassRef classRef = walked.Get();
        if (classRef.IsNull())
            continue;
        const ObjectFilter filter = ObjectFilter::ForClass(classRef);
        for (int i = 0; i < members.SourceObjectCountOf(filter); ++i)
        {
            FbxObject* object = members.SourceObjectOfAt(filter, i);
            if (!object || (encode && SkipsWhenEncoding(classRef, *object)))
                continue;
            ObjectNameRecord record;
            record.initialName = object->NameCopy();
            record.currentName = record.initialName;
            // The rename comes before ||, so it runs for every object, even after an earlier
            // change.
            changed = (encode ? EncodeName(record, false) : DecodeName(record)) || changed;
            object->AssignNameSpace(record.nameSpace);
            object->AssignName(record.currentName);
        }
    }
    return changed;
}

bool NameRenamingStrategy::DecodeName(ObjectNameRecord& record) const
{
    KitString name = record.currentName;
    // Both steps run. A clash count is cut first, keeping the case tags after it, and then the
    // case tags are applied, so "Box_ncl1_1_ncl2_lu6" gives "BOX".
    const bool stripped = NameRenaming::StripClashCount(name);
    const bool cased = NameRenaming::ApplyCaseTags(name);
    if (!stripped && !cased)
        return false;
    record.currentName = name;
    return true;
}

bool NameRenamingStrategy::EncodeName(ObjectNameRecord& record, bool)
{
    bool changed = false;
    // A name met before becomes its remembered spelling with the next clash count: a second "Box"
    // gives "Box_ncl1_1". The renamed name is remembered as well.
    if (NameClashEntry* entry = names_.Lookup(record.currentName))
    {
        record.currentName = entry->name;
        NameRenaming::AppendClashCount(record.currentName, ++entry->count);
        changed = true;
    }
    const int separator = record.currentName.LastIndexOf(separator_);
    if (separator >= 0)
        record.nameSpace = record.currentName.Prefix(size_t(separator));
    if (NameClashEntry* entry = KitNew<NameClashEntry>())
    {
        entry->name = record.currentName;
        // A refused entry is freed, since only names_ owns entries.
        if (!names_.Insert(entry->name, entry))
            KitDelete(entry);
    }
    return changed;
}

void NameRenamingStrategy::ResetNames()
{
    for (int i = 0; i < names_.Count(); ++i)
        KitDelete(names_.EntryAt(i));
    names_.RemoveAll();
}

bool Fbx6NameDecodingStrategy::EncodeName(ObjectNameRecord& record, bool keepSceneName)
{
    bool changed = false;
    // Unless kept, each name that upper-cases to "SCENE" gets the next count, so the first "Scene"
    // gives "Scene_ncl1_1". The counter is shared by every strategy and never reset.
    if (!keepSceneName && record.currentName.ToUpperCopy() == "SCENE")
    {
        NameRenaming::AppendClashCount(record.currentName, gSceneNameCount++);
        changed = true;
    }
    return NameRenamingStrategy::EncodeName(record, keepSceneName) || changed;
}

bool Fbx6NameDecodingStrategy::SkipsWhenEncoding(ClassRef walkedClass,
                                                 const FbxObject& object) const
{
    const ClassRef shape = kShape.Get();
    // Skips only shapes met while walking FbxNodeAttribute; with no shape class registered,
    // nothing is skipped.
    return !shape.IsNull() && walkedClass.SameAs(kNodeAttribute.Get()) &&
           object.RuntimeClassIsA(shape);
}

} // namespace kit
