/*
 * Exercises the clone machinery. CollectConnectedObjects walks an object's sources within a depth
 * budget and an ObjectFilter, and ObjectCloneManager clones one object or a prepared CloneSet,
 * then relinks object and property links among the clones under the policies stored in each set
 * entry. Further tests cover deformer and character handling, a failing clone, walk records that
 * match implementations by four texts, library asset kinds and document casts. Fixture helpers
 * make objects inside a container, which links each new object as a source of that container, add
 * typed properties and read clones back out of a set. The scene root query and layer element
 * relinker hooks are installed process-wide and set back to null before their tests end.
 */
#include "ObjectManagerFixture.h"

#include "objects/CloneWalkRecord.h"
#include "objects/CollectConnectedObjects.h"
#include "objects/DataTypeRegistry.h"
#include "objects/DocumentCast.h"
#include "objects/FbxDocument.h"
#include "objects/LibraryAssetKind.h"
#include "objects/ObjectCloneManager.h"
#include "objects/PropertyEntry.h"

#include <initializer_list>
#include <vector>

using namespace kit;

namespace
{

class ObjectCloneTest : public ObjectManagerTest
{
protected:
    // A probe class of a later layer, found by the clone code through its registered name.
    ClassRef Probe(const char* name) { return ClassNamed(name, FbxObject::ClassId); }
    FbxObject* Plain(const char* name, FbxObject* container = nullptr)
    {
        // Making an object inside a container links it as a source of that container; the walk and
        // clone tests build their graphs this way.
        return Make(FbxObject::ClassId, name, container);
    }
    static PropertyRef AddProperty(FbxObject* object, const char* name, const char* type)
    {
        // Creates a property of the named data type on the object; the tests use these to link
        // property to property and to carry flags.
        return PropertyRef::CreateOnObject(object, DataTypeRegistry::FindByName(type), name, "",
                                           true);
    }
    static bool HasSource(const FbxObject* object, const FbxObject* source)
    {
        // Checks object-level links only, through the root property; property-to-property links
        // are checked with HasSourceProperty.
        return object->RootProperty().HasSourceObject(source);
    }
    static FbxObject* CloneOf(CloneSet& set, FbxObject* object)
    {
        // Lookup gives null for an object that is not in the set, so CloneOf returns null instead
        // of reading a missing entry.
        CloneSet::Entry* entry = set.Lookup(object);
        return entry ? entry->second.clone : nullptr;
    }
};

// A class whose clones cannot be made; it keeps the set it was handed.
class CloneRefuser : public FbxObject
{
public:
    using FbxObject::FbxObject;
    static FbxObject* Allocate(FbxObjectManager* manager, const char* name, FbxObject* source)
    {
        return Instantiate<CloneRefuser>(manager, name, source);
    }
    // Records the set it was handed and returns null, so every clone of this class fails.
    FbxObject* MakeClone(int, FbxObject*, CloneSet* cloneSet) override
    {
        handedSet = cloneSet;
        return nullptr;
    }
    CloneSet* handedSet = nullptr;
};

// Read by CountingRelinker; the layer test resets both before each pass.
bool gRelinkerResult = true;
int gRelinkerCalls = 0;
bool CountingRelinker(FbxObject*, FbxObject*, const CloneSet&)
{
    ++gRelinkerCalls;
    return gRelinkerResult;
}

FbxObject* gSceneRoot = nullptr;
// Ignores the object it is asked about and always answers with gSceneRoot.
FbxObject* ProbeSceneRoot(FbxObject*)
{
    return gSceneRoot;
}

} // namespace

TEST_F(ObjectCloneTest, WalkBudgetsBoundTheDepth)
{
    // A chain: each object is a source of the one before it.
    std::vector<FbxObject*> chain{Plain("o0")};
    // Each new object goes into the one before it, so chain[i] is a source of chain[i-1] and sits
    // i links below chain[0].
    for (int i = 1; i < 300; ++i)
        chain.push_back(Plain("o", chain.back()));
    const struct
    {
        unsigned budget;
        int added;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
    {
        ConnectedObjectSet set;
        EXPECT_EQ(CollectConnectedObjects(set, chain[0], ObjectFilter(), c.budget), c.added)
            << c.budget;
        EXPECT_EQ(set.Count(), c.added);
        if (c.added > 0)
        {
            // c.added is at most 255, so chain[c.added + 1] is still inside the 300-object chain.
            EXPECT_TRUE(set.Lookup(chain[c.added]) && !set.Lookup(chain[c.added + 1]));
        }
    }
    ConnectedObjectSet set;
    // A null start adds nothing, even with a budget of 1.
    EXPECT_EQ(CollectConnectedObjects(set, nullptr, ObjectFilter(), 1), 0);
}

TEST_F(ObjectCloneTest, WalkFollowsSourcePropertiesAndTheFilterAndAddsACycleOnce)
{
    ClassRef kept = Probe("KeptKind");
    FbxObject* start = Plain("start");
    FbxObject* a = Make(kept, "a", start);
    FbxObject* b = Make(kept, "b", a);
    // b was made inside a, so b is already a source of a; linking a as a source of b closes a
    // cycle.
    ASSERT_TRUE(b->RootProperty().LinkSourceObject(a, 0)); // a and b are sources of each other
    FbxObject* skipped = Plain("skipped", start);
    // The filter rejects skipped, and the filtered walk does not go on through it, so belowSkipped
    // is taken only by the unfiltered walk.
    Make(kept, "belowSkipped", skipped);
    // An object reached through one of its plain properties.
    FbxObject* owner = Make(kept, "owner");
    PropertyRef value = AddProperty(owner, "Value", "Double");
    // start's Input takes owner's Value as its source, so owner is reached through a property link
    // rather than an object link.
    ASSERT_TRUE(AddProperty(start, "Input", "Double").LinkSourceProperty(value));

    ConnectedObjectSet set;
    // Three: a and b, the cycle added once each, and owner; start itself is not added.
    EXPECT_EQ(CollectConnectedObjects(set, start, ObjectFilter::ForClass(kept), 255), 3);
    EXPECT_EQ(set.Count(), 3);
    for (FbxObject* object : {a, b, owner})
        EXPECT_TRUE(set.Lookup(object));
    // A second walk adds nothing new; a walk without filter also takes the other objects.
    EXPECT_EQ(CollectConnectedObjects(set, start, ObjectFilter::ForClass(kept), 255), 0);
    // Two: skipped and belowSkipped, the objects the class filter had kept out.
    EXPECT_EQ(CollectConnectedObjects(set, start, ObjectFilter(), 255), 2);
}

TEST_F(ObjectCloneTest, CloneSingleRebuildsTheGroupAmongTheClones)
{
    FbxObject* outside = Plain("outside");
    FbxObject* root = Plain("root", outside);
    FbxObject* a = Plain("a", root);
    FbxObject* b = Plain("b", root);
    FbxObject* c = Plain("c", a);
    PropertyRef input = AddProperty(a, "Input", "Double");
    PropertyRef output = AddProperty(c, "Output", "Double");
    // A property link from c's Output into a's Input, with Hidden set on the Input, checks that
    // clones get property links and flags too.
    ASSERT_TRUE(input.LinkSourceProperty(output));
    ASSERT_TRUE(input.ChangeFlag(PropertyFlags::Hidden, true));

    CloneSet set;
    ObjectCloneManager cloner;
    // The set ends up holding root, a, b and c, so CloneSingle takes in everything below root but
    // not the outside container.
    FbxObject* clone = cloner.CloneSingle(root, &set, nullptr);
    ASSERT_NE(clone, root);
    ASSERT_EQ(set.Count(), 4);
    FbxObject* a2 = CloneOf(set, a);
    FbxObject* b2 = CloneOf(set, b);
    FbxObject* c2 = CloneOf(set, c);
    ASSERT_TRUE(a2 && b2 && c2);
    EXPECT_EQ(CloneOf(set, root), clone);
    EXPECT_STREQ(a2->ReadName(), "a");
    // Sources in the set are linked as their clones; the outside destination is kept.
    EXPECT_EQ(clone->RootProperty().SourceObjectCount(), 2);
    EXPECT_TRUE(HasSource(clone, a2) && HasSource(clone, b2) && HasSource(a2, c2));
    EXPECT_FALSE(HasSource(clone, a) || HasSource(a2, c));
    // outside is not in the set, so it keeps its link and gets the clone as a new source beside
    // root.
    EXPECT_TRUE(HasSource(outside, clone));
    // a2's single destination is the root clone; a's link to the original root is not carried
    // over.
    EXPECT_EQ(a2->RootProperty().DestinationObjectCount(), 1);
    PropertyRef input2 = a2->LookupProperty("Input", true);
    EXPECT_TRUE(input2.HasSourceProperty(c2->LookupProperty("Output", true)));
    // The Input of a2 takes c2's Output, not the original Output, and keeps the Hidden flag.
    EXPECT_FALSE(input2.HasSourceProperty(output));
    EXPECT_TRUE(input2.HasFlag(PropertyFlags::Hidden));
    // A null object gives null; with a null second argument CloneOne still makes a clone distinct
    // from c.
    EXPECT_EQ(cloner.CloneOne(nullptr, nullptr), nullptr);
    EXPECT_NE(cloner.CloneOne(c, nullptr), c);
}

TEST_F(ObjectCloneTest, PoliciesDecideWhichLinksTheCloneGets)
{
    const struct
    {
        int32_t sources;
        int32_t destinations;
        bool memberClone, member, outsideSource, outsideDestination;
    } cases[] = {
        {2, 1, true, false, false, true},
        {1, 0, false, true, true, false},
        {3, 0, true, false, true, false},
        {0, 0, false, false, false, false},
    };
    // Tracing the cases: sources 2 links the member's clone only; 1 links the original member and
    // the outside object; 3 links the member's clone and the outside object; 0 links neither.
    // Destinations 1 links the outside destination to the clone, 0 does not.
    for (const auto& c : cases)
    {
        FbxObject* destination = Plain("destination");
        FbxObject* origin = Plain("origin", destination);
        FbxObject* member = Plain("member", origin);
        FbxObject* outside = Plain("outside", origin);
        PropertyRef flagged = AddProperty(origin, "Flagged", "Double");
        flagged.ChangeFlag(PropertyFlags::Animatable | PropertyFlags::UserDefined, true);
        // A clone made beforehand is used as it is: its property differs in flags.
        FbxObject* clone = Plain("clone");
        PropertyRef cloneFlagged = AddProperty(clone, "Flagged", "Double");
        CloneSet set;
        // The origin's entry gets its clone before the pass, so CloneObjects uses that object as
        // it is; the member's entry has none, and a clone is made for it.
        set.Insert(origin, CloneSetEntry(c.sources, c.destinations, 0)).first->second.clone = clone;
        set.Insert(member, CloneSetEntry(0, 0, 0));

        ObjectCloneManager cloner;
        ASSERT_TRUE(cloner.CloneObjects(set, nullptr));
        FbxObject* memberClone = CloneOf(set, member);
        ASSERT_NE(memberClone, nullptr);
        EXPECT_EQ(HasSource(clone, memberClone), c.memberClone) << c.sources;
        EXPECT_EQ(HasSource(clone, member), c.member) << c.sources;
        EXPECT_EQ(HasSource(clone, outside), c.outsideSource) << c.sources;
        EXPECT_EQ(HasSource(destination, clone), c.outsideDestination) << c.destinations;
        // Flags follow the origin's whenever connections are copied.
        const bool copied = c.sources != 0 || c.destinations != 0;
        EXPECT_EQ(cloneFlagged.HasFlag(PropertyFlags::Animatable), copied);
        EXPECT_EQ(cloneFlagged.HasFlag(PropertyFlags::UserDefined), copied);
    }
}

TEST_F(ObjectCloneTest, CurveNodesBringLayerAndStackOnlyIntoAnotherDocument)
{
    ClassRef stackClass = Probe("FbxAnimStack");
    ClassRef layerClass = Probe("FbxAnimLayer");
    ClassRef curveNodeClass = Probe("FbxAnimCurveNode");
    FbxDocument* home = FbxDocument::MakeInManager(manager, "home");
    FbxDocument* away = FbxDocument::MakeInManager(manager, "away");
    // Stack in home, layer in the stack, curve node in the layer, so the curve node belongs to
    // home only through its containers.
    FbxObject* stack = Make(stackClass, "stack", home);
    FbxObject* layer = Make(layerClass, "layer", stack);
    FbxObject* curveNode = Make(curveNodeClass, "curveNode", layer);
    ASSERT_EQ(curveNode->DirectDocument(), home); // brought in below its stack
    FbxObject* inHome = Plain("inHome", home);
    FbxObject* inAway = Plain("inAway", away);

    const struct
    {
        FbxObject* container;
        bool brought;
    } cases[] = {{nullptr, false}, {home, false}, {inHome, false}, {away, true}, {inAway, true}};
    for (const auto& c : cases)
    {
        CloneSet set;
        ObjectCloneManager cloner;
        cloner.CloneSingle(curveNode, &set, c.container);
        EXPECT_EQ(cloner.SameDocument(), !c.brought);
        EXPECT_TRUE(set.Lookup(curveNode));
        EXPECT_EQ(set.Lookup(layer) != nullptr, c.brought);
        EXPECT_EQ(set.Lookup(stack) != nullptr, c.brought);
    }
}

TEST_F(ObjectCloneTest, DeformerChainObjectsAreLeftToTheirGeometry)
{
    ClassRef geometryClass = Probe("FbxGeometry");
    ClassRef deformerClass = Probe("FbxDeformer");
    ClassRef clusterClass = Probe("FbxCluster");
    // This blend shape class derives from the deformer probe class, unlike the other probes, which
    // derive from FbxObject.
    ClassRef blendShapeClass = ClassNamed("FbxBlendShape", deformerClass);
    ClassRef channelClass = Probe("FbxBlendShapeChannel");
    ClassRef shapeClass = Probe("FbxShape");
    FbxObject* node = Plain("node");
    FbxObject* geometry = Make(geometryClass, "geometry", node);
    FbxObject* skin = Make(deformerClass, "skin", geometry);
    FbxObject* cluster = Make(clusterClass, "cluster", skin);
    FbxObject* blendShape = Make(blendShapeClass, "blendShape", geometry);
    FbxObject* channel = Make(channelClass, "channel", blendShape);
    FbxObject* shape = Make(shapeClass, "shape", channel);
    // These deformer chain objects have no geometry above them, so IsDeformerChainObject reports
    // false for them.
    FbxObject* looseDeformer = Make(deformerClass, "looseDeformer");
    FbxObject* looseChannel = Make(channelClass, "looseChannel", Make(blendShapeClass, "free"));
    FbxObject* looseShape = Make(shapeClass, "looseShape", looseChannel);

    ObjectCloneManager cloner;
    const struct
    {
        FbxObject* object;
        bool chain;
    } cases[] = {{skin, true},          {cluster, true},     {channel, true},
                 {shape, true},         {geometry, false},   {looseDeformer, false},
                 {looseChannel, false}, {looseShape, false}, {nullptr, false}};
    // Chain objects are the deformers, clusters, channels and shapes that lead up to a geometry;
    // the geometry itself and null are not.
    for (const auto& c : cases)
        EXPECT_EQ(cloner.IsDeformerChainObject(c.object), c.chain)
            << (c.object ? c.object->ReadName() : "null");

    // The walk clones the node and its geometry; the deformers come only through the
    // geometry's own clone, each once.
    CloneSet set;
    ASSERT_NE(cloner.CloneSingle(node, &set, nullptr), node);
    EXPECT_EQ(set.Count(), 6); // node, geometry, skin, blend shape, channel, shape
    FbxObject* geometryClone = CloneOf(set, geometry);
    ASSERT_NE(geometryClone, nullptr);
    // The geometry clone has exactly two sources, the clones of skin and of blendShape, each
    // linked once.
    EXPECT_EQ(geometryClone->RootProperty().SourceObjectCount(), 2);
    for (FbxObject* deformer : {skin, blendShape})
        EXPECT_TRUE(HasSource(geometryClone, CloneOf(set, deformer))) << deformer->ReadName();
}

TEST_F(ObjectCloneTest, CharactersAreGatheredWithTheirControlSetPlug)
{
    ClassRef characterClass = Probe("FbxCharacter");
    ClassRef plugClass = Probe("FbxControlSetPlug");
    FbxObject* character = Make(characterClass, "character");
    FbxObject* plug = Make(plugClass, "plug");
    // The character's ControlSet property takes the plug as a source object.
    ASSERT_TRUE(AddProperty(character, "ControlSet", "Reference").LinkSourceObject(plug, 0));
    FbxObject* bone = Plain("bone", character);
    // Links bone to another object whose container is not a character; nothing reached through it
    // is added by RelinkDestinations.
    Plain("other", Plain("notACharacter"))->RootProperty().LinkDestinationObject(bone, 0);

    ObjectCloneManager cloner;
    CloneSet set;
    KitArray<FbxObject*> found;
    cloner.RelinkDestinations(bone, set, found);
    // The second call adds no duplicates: found stays plug then character.
    cloner.RelinkDestinations(bone, set, found);
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(found[0], plug);
    EXPECT_EQ(found[1], character);

    // Cloning from the bone brings the character and its plug into the set.
    ASSERT_NE(cloner.CloneSingle(bone, &set, nullptr), bone);
    EXPECT_TRUE(set.Lookup(character) && set.Lookup(plug));
}

TEST_F(ObjectCloneTest, SceneDestinationsAndTheSceneRootStayBehind)
{
    ClassRef sceneClass = Probe("FbxScene");
    FbxObject* scene = Make(sceneClass, "scene");
    FbxObject* sceneRoot = Plain("RootNode");
    FbxObject* parent = Plain("parent");
    FbxObject* node = Plain("node", scene);
    ASSERT_TRUE(sceneRoot->RootProperty().LinkSourceObject(node, 0));
    // node is a source of the scene, through its container, of the scene root and of parent.
    ASSERT_TRUE(parent->RootProperty().LinkSourceObject(node, 0));

    gSceneRoot = sceneRoot;
    // The query is installed only around CloneOne and then reset to null so later tests run
    // without it.
    ObjectCloneManager::InstallSceneRootNodeQuery(ProbeSceneRoot);
    ObjectCloneManager cloner;
    FbxObject* clone = cloner.CloneOne(node, nullptr);
    ObjectCloneManager::InstallSceneRootNodeQuery(nullptr);
    ASSERT_NE(clone, node);
    EXPECT_FALSE(HasSource(scene, clone));
    EXPECT_FALSE(HasSource(sceneRoot, clone));
    // The links from the scene and from the scene root are not copied to the clone, while the link
    // from parent is.
    EXPECT_TRUE(HasSource(parent, clone));
}

TEST_F(ObjectCloneTest, FailedClonesAndLayerMismatchesFailTheWholeClone)
{
    // Registers CloneRefuser at run time with its own Allocate, so Make can create one inside
    // root.
    ClassRef refuserClass = manager->RegisterRuntimeClass("CloneRefuser", FbxObject::ClassId,
                                                          CloneRefuser::Allocate, nullptr, nullptr);
    FbxObject* root = Plain("root");
    auto* refuser = static_cast<CloneRefuser*>(Make(refuserClass, "refuser", root));
    ObjectCloneManager cloner;
    CloneSet set;
    // One failed member fails CloneSingle, which then returns root itself; the set it was handed
    // is still filled.
    EXPECT_EQ(cloner.CloneSingle(root, &set, nullptr), root);
    EXPECT_EQ(refuser->handedSet, &set);
    EXPECT_NE(CloneOf(set, root), nullptr); // what was done stays

    // Layer containers go through the installed relinker, once per member.
    ClassRef containerClass = Probe("FbxLayerContainer");
    FbxObject* mesh = Make(containerClass, "mesh");
    // Both relinker answers are tried: CloneObjects returns what the relinker returns,
    // RelinkLayerElements returns true either way, and between the two calls the relinker runs
    // once.
    for (bool relinked : {true, false})
    {
        gRelinkerCalls = 0;
        gRelinkerResult = relinked;
        ObjectCloneManager::InstallLayerElementRelinker(CountingRelinker);
        CloneSet meshSet;
        meshSet.Insert(mesh, CloneSetEntry(2, 1, 0));
        EXPECT_EQ(ObjectCloneManager().CloneObjects(meshSet, nullptr), relinked);
        EXPECT_TRUE(ObjectCloneManager().RelinkLayerElements(*meshSet.Lookup(mesh), meshSet));
        EXPECT_EQ(gRelinkerCalls, 1);
    }
    // With no relinker installed, the same mesh entry clones successfully.
    ObjectCloneManager::InstallLayerElementRelinker(nullptr);
    CloneSet meshSet;
    meshSet.Insert(mesh, CloneSetEntry(2, 1, 0));
    EXPECT_TRUE(ObjectCloneManager().CloneObjects(meshSet, nullptr));
    // A kind MakeClone does not know fails the clone pass.
    CloneSet badKind;
    // The first two entry values are the same as in the mesh entries that succeed; only the third
    // differs.
    badKind.Insert(Plain("plain"), CloneSetEntry(2, 1, 7));
    EXPECT_FALSE(ObjectCloneManager().CloneObjects(badKind, nullptr));
}

TEST_F(ObjectCloneTest, WalkRecordsMatchImplementationsByTheirFourTexts)
{
    FbxObject* plain = Plain("plain");
    EXPECT_FALSE(CloneWalkRecord("*", "*", "*", "*").Matches(plain)); // class not registered
    // The implementation carries the four string properties the record compares, one per text.
    FbxObject* implementation = Make(Probe("FbxImplementation"), "implementation");
    AddProperty(implementation, "RenderAPI", "KString").AssignAsString("OpenGL");
    AddProperty(implementation, "RenderAPIVersion", "KString").AssignAsString("4.5");
    AddProperty(implementation, "ShaderLanguage", "KString").AssignAsString("GLSL");
    AddProperty(implementation, "ShaderLanguageVersion", "KString").AssignAsString("450");
    const struct
    {
        CloneWalkRecord record;
        bool matches;
    } cases[] = {
        {{"*", "*", "*", "*"}, true},         {{"OpenGL", "4.5", "GLSL", "450"}, true},
        {{"OpenGL", "*", "GLSL", "*"}, true}, {{"opengl", "*", "*", "*"}, false},
        {{"*", "*", "*", "460"}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.record.Matches(implementation), c.matches);
        // For the implementation, Rejects is the opposite of Matches; an object of another class
        // and null are never matched.
        EXPECT_EQ(c.record.Rejects(implementation), !c.matches);
        EXPECT_FALSE(c.record.Matches(plain));
        EXPECT_FALSE(c.record.Matches(nullptr));
    }
}

TEST_F(ObjectCloneTest, AssetKindsAndDocumentCast)
{
    FbxObject* library = Plain("library");
    FbxObject* material = Make(Probe("FbxSurfaceMaterial"), "material", library);
    FbxObject* environment = Make(Probe("FbxEnvironment"), "environment", library);
    FbxObject* plain = Plain("plain", library);
    EXPECT_TRUE(IsLibraryAssetKind(material));
    EXPECT_FALSE(IsLibraryAssetKind(environment));
    EXPECT_FALSE(IsLibraryAssetKind(plain));
    EXPECT_FALSE(IsLibraryAssetKind(nullptr));
    // The asset filter counts two of the library's three sources, so it takes more than
    // IsLibraryAssetKind, which accepts only the material here.
    EXPECT_EQ(library->RootProperty().SourceObjectCountOf(LibraryAssetFilter()), 2);

    FbxDocument* document = FbxDocument::MakeInManager(manager, "document");
    EXPECT_EQ(CastToDocument(document), document);
    EXPECT_EQ(CastToDocument(plain), nullptr);
    // The cast makes the null pointer choose the FbxObject* form of CastToDocument.
    EXPECT_EQ(CastToDocument(static_cast<FbxObject*>(nullptr)), nullptr);
}
