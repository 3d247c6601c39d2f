// The asset side of FbxLibrary: which sources are assets, copying one asset with what it depends
// on, and moving a container's objects into the library.
#include "objects/ClassRegistry.h"
#include "objects/CollectConnectedObjects.h"
#include "objects/FbxLibrary.h"
#include "objects/LibraryAssetKind.h"
#include "objects/ObjectCloneManager.h"

namespace kit
{

namespace
{

// Classes of higher layers, which count once they are registered.
const ClassByName kBindingTable("FbxBindingTable");
const ClassByName kImplementation("FbxImplementation");
const ClassByName kGlobalSettings("FbxGlobalSettings");

} // namespace

bool FbxLibrary::AddAsset(FbxObject* object)
{
    return IsLibraryAssetKind(object) && RootProperty().LinkSourceObject(object, 0);
}

bool FbxLibrary::RemoveAsset(FbxObject* object)
{
    return RootProperty().UnlinkSourceObject(object);
}

int FbxLibrary::AssetCount() const
{
    int assets = 0;
    int count = RootProperty().SourceObjectCount();
    for (int i = 0; i < count; ++i)
        if (IsLibraryAssetKind(RootProperty().SourceObjectAt(i)))
            ++assets;
    return assets;
}

FbxObject* FbxLibrary::AssetAt(int index) const
{
    int count = RootProperty().SourceObjectCount();
    for (int i = 0; i < count && index >= 0; ++i)
    {
        FbxObject* source = RootProperty().SourceObjectAt(i);
        if (IsLibraryAssetKind(source) && index-- == 0)
            return source;
    }
    return nullptr;
}

ObjectFilter FbxLibrary::DependencyFilter()
{
    ObjectFilter excluded = ObjectFilter::Or(ObjectFilter::ForClass(kBindingTable.Get()),
                                             ObjectFilter::ForClass(kImplementation.Get()));
    return ObjectFilter::And(ObjectFilter::ForClass(FbxObject::ClassId),
                             ObjectFilter::Not(excluded));
}

ObjectFilter FbxLibrary::ImportFilter()
{
    return ObjectFilter::Not(
        ObjectFilter::Or(ObjectFilter::ForClassSecondKind(kGlobalSettings.Get()),
                         ObjectFilter::ForClassSecondKind(FbxCollection::ClassId)));
}

FbxObject* FbxLibrary::CloneAssetInto(FbxObject* object, FbxObject* container)
{
    if (!object)
        return nullptr;
    // Sources that are copied along are linked as their copies; the copy is not tied to the
    // objects that use the asset in the library.
    const CloneSetEntry copyTemplate(CloneSetEntry::kRedirectMemberSources, 0, 0);
    ObjectCloneManager cloner;
    CloneSet set;
    cloner.AddDependents(set, object, copyTemplate, DependencyFilter(), kMaxConnectionWalkDepth);
    cloner.AddMember(set, object, copyTemplate);
    cloner.CloneObjects(set, container);
    const CloneSet::Entry* entry = set.Lookup(object);
    return entry ? entry->second.clone : nullptr;
}

bool FbxLibrary::ImportAssets(FbxObject* container)
{
    if (!container)
        return true;
    const PropertyRef& from = container->RootProperty();
    ObjectFilter importable = ImportFilter();
    int count = from.SourceObjectCountOf(importable);
    if (count == 0)
        return true;
    ConnectedObjectSet moving;
    for (int i = 0; i < count; ++i)
    {
        FbxObject* source = from.SourceObjectOfAt(importable, i);
        if (source && moving.Insert(source, true).second)
            CollectConnectedObjects(moving, source, DependencyFilter(), kMaxConnectionWalkDepth);
    }
    for (const auto& [object, unused] : moving)
    {
        // A library lying in the container it imports from must not become its own member.
        if (object == this)
            continue;
        RootProperty().LinkSourceObject(object, 0);
        from.UnlinkSourceObject(object);
    }
    return from.SourceObjectCountOf(importable) == 0;
}

} // namespace kit
