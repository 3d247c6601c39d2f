// Clones a group of objects and rebuilds their connections among the clones. A clone set names
// the members; CloneObjects clones each through its own FbxObject::MakeClone and then copies each
// member's connections onto its clone, pointing at clones where the connected object is a member
// too. A manager and its set live for one clone operation. Classes of higher layers (animation,
// deformers, characters, scenes) are recognised by registered name, so their rules apply only
// once those classes exist.
#pragma once

#include "foundation/KitArray.h"
#include "objects/CloneSetEntry.h"
#include "objects/ObjectFilter.h"

namespace kit
{

class FbxObject;

class ObjectCloneManager
{
public:
    // Replaces the material and texture objects held by the layer elements of a cloned layer
    // container with their clones from the set; false when the clone's layers do not match the
    // origin's. Installed once by the geometry layer, which owns layers; called only for an
    // origin whose run-time class is-a FbxLayerContainer (the relinker checks the clone). While
    // none is installed, layer elements are left as the clone made them and the step succeeds.
    using LayerElementRelinker = bool (*)(FbxObject* origin, FbxObject* clone, const CloneSet& set);
    static void InstallLayerElementRelinker(LayerElementRelinker relinker);
    // The root node of a scene; installed once by the scene layer. While none is installed, a
    // scene's root node is not told apart from other destinations when connections are copied.
    using SceneRootNodeQuery = FbxObject* (*)(FbxObject* scene);
    static void InstallSceneRootNodeQuery(SceneRootNodeQuery query);

    ObjectCloneManager() = default;
    ObjectCloneManager(const ObjectCloneManager&) = delete;
    ObjectCloneManager& operator=(const ObjectCloneManager&) = delete;
    virtual ~ObjectCloneManager() = default;

    // Sets the same-document flag, for good, when no container is given or when the object lies
    // in the container's document (the container itself when it is a document, else one of its
    // documents). True for a null object. Returns the flag.
    bool CheckSameDocument(FbxObject* object, FbxObject* container);
    bool SameDocument() const { return sameDocument_; }

    // Clones every member that has no clone yet, then copies each member's layer elements and
    // connections onto its clone. True only when every member was cloned and matched; on false
    // the clones made so far stay.
    virtual bool CloneObjects(CloneSet& set, FbxObject* container);
    // Adds, as copies of the template, the objects that CollectConnectedObjects finds from the
    // start object (not the start object itself). Present members keep their entries.
    virtual void AddDependents(CloneSet& set, FbxObject* start, const CloneSetEntry& entryTemplate,
                               ObjectFilter filter, unsigned budget);
    // Adds the object as a copy of the template unless present. While the same-document flag is
    // clear, an animation curve node brings its first layer and that layer's first stack first.
    void AddMember(CloneSet& set, FbxObject* object, const CloneSetEntry& entryTemplate);
    // Appends the characters the object is a source of (each after its control-set plug), when
    // neither in the set nor in the array yet.
    virtual void RelinkDestinations(FbxObject* object, const CloneSet& set,
                                    KitArray<FbxObject*>& characters);
    // A deformer on a geometry, a cluster on a deformer, or a shape or blend-shape channel whose
    // blend shape is on a geometry: such objects are cloned by their geometry, never on their own.
    virtual bool IsDeformerChainObject(const FbxObject* object) const;

    // The two steps of the connection pass for one member; each runs once per member.
    bool RelinkLayerElements(CloneSet::Entry& member, const CloneSet& set);
    bool CopyConnections(CloneSet::Entry& member, const CloneSet& set);

    // Clones the object with everything it depends on (and the characters it drives) into the
    // container; a null set uses a local one. Returns the clone, the object itself when it could
    // not be cloned, or null for a null object.
    FbxObject* CloneSingle(FbxObject* object, CloneSet* set, FbxObject* container);
    FbxObject* CloneOne(FbxObject* object, FbxObject* container);

private:
    bool sameDocument_ = false;
};

} // namespace kit
