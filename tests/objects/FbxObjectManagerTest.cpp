/*
 * Tests the object manager: the three libraries it starts with, its services on an empty manager,
 * how it creates and tracks objects, deferred and ordered removal from its tracked-object list,
 * and the rule for which sources an object destroys along with itself. Most tests use the manager
 * from ObjectManagerTest. The tests in the ObjectManagers suite make and dispose of their own
 * managers, so they can check that process-wide services start with the first live manager and
 * stop with the last one. Objects a test makes are tracked by the manager and go when it is
 * disposed; an object a test takes out of tracking is dropped by the test itself.
 */
#include "ObjectManagerFixture.h"

#include "foundation/LogKindRegistry.h"
#include "foundation/TempFileObjectStore.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/FbxLibrary.h"
#include "objects/ObjectFilterFactory.h"
#include "objects/PropertyNamePool.h"
#include "objects/TrackedObjectList.h"
#include "objects/XRefManager.h"

#include <algorithm>
#include <vector>

using namespace kit;

TEST_F(ObjectManagerTest, StartsWithTheThreeLibraries)
{
    ASSERT_NE(manager, nullptr);
    // The manager holds exactly three documents, the root library and its system and user
    // libraries. They are listed in that order at indexes 0 to 2.
    ASSERT_EQ(manager->DocumentCount(), 3);
    FbxLibrary* libraries[] = {manager->LibraryRoot(), manager->SystemLibrary(),
                               manager->UserLibrary()};
    const char* names[] = {"Fbx Libraries", "Fbx System Libraries", "Fbx User   Libraries"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(libraries[i], nullptr);
        EXPECT_EQ(manager->DocumentAt(i), libraries[i]);
        EXPECT_STREQ(libraries[i]->ReadName(), names[i]);
        EXPECT_TRUE(libraries[i]->TestFlags(FbxObject::kSystemObject));
        EXPECT_FALSE(libraries[i]->IsSystemLibrary());
    }
    // Indexes outside 0..2 give null.
    EXPECT_EQ(manager->DocumentAt(3), nullptr);
    EXPECT_EQ(manager->DocumentAt(-1), nullptr);
    FbxLibrary* root = manager->LibraryRoot();
    // The root holds the other two libraries as members, both as members and as sub-libraries, and
    // each one names the root as its parent.
    ASSERT_EQ(root->MemberCount(), 2);
    EXPECT_EQ(root->MemberAt(0), manager->SystemLibrary());
    EXPECT_EQ(root->MemberAt(1), manager->UserLibrary());
    EXPECT_EQ(root->SubLibraryCount(), 2);
    EXPECT_EQ(manager->UserLibrary()->ParentLibrary(), root);
    // The documents' information objects are owned by their documents, not tracked.
    EXPECT_EQ(manager->ObjectCount(), 0);
    // The cross-reference manager exists from the start, and this fixture's manager is the only
    // live one.
    EXPECT_NE(manager->XRefs(), nullptr);
    EXPECT_EQ(FbxObjectManager::LiveManagerCount(), 1);
}

TEST_F(ObjectManagerTest, ServicesOnAnEmptyManager)
{
    // With a null default the text comes back as given. With a default, the default is returned.
    EXPECT_STREQ(manager->TranslateText("text", nullptr), "text");
    EXPECT_STREQ(manager->TranslateText("text", "default"), "default");
    EXPECT_EQ(manager->CollectHandlers().Count(), 0);
    EXPECT_EQ(manager->FindPluginHandler("name", "1.0"), nullptr);
    EXPECT_EQ(manager->UserNotificationField(), nullptr);
    // A null class reference makes no object, and nothing is added to the tracked list.
    EXPECT_EQ(manager->CreateObject(ClassRef(), "none"), nullptr);
    EXPECT_EQ(manager->ObjectCount(), 0);
}

TEST_F(ObjectManagerTest, DefaultEvaluatorIsMadeOnDemand)
{
    // The kit's class table registers the evaluator class; a stand-in serves without it.
    ClassNamed("FbxAnimEvalClassic", FbxObject::ClassId);
    // The first call creates the evaluator as a system object. The second call returns the same
    // object, so it is cached.
    FbxObject* evaluator = manager->DefaultEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_TRUE(evaluator->TestFlags(FbxObject::kSystemObject));
    EXPECT_EQ(manager->DefaultEvaluator(), evaluator);
    // Destroyed by its user, it is made again instead of handed out freed.
    evaluator->DropObject(false);
    // The cached pointer is not kept after the object is destroyed; a fresh evaluator is made on
    // the next call.
    FbxObject* again = manager->DefaultEvaluator();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->TestFlags(FbxObject::kSystemObject));
}

TEST(ObjectManagers, TwoManagersInEitherOrder)
{
    // Runs twice so that both disposal orders are covered: first the manager made first goes
    // first, then the one made second does.
    for (bool firstGoesFirst : {true, false})
    {
        FbxObjectManager* first = FbxObjectManager::MakeManager();
        FbxObjectManager* second = FbxObjectManager::MakeManager();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Both managers now count as live.
        EXPECT_EQ(FbxObjectManager::LiveManagerCount(), 2);
        // The first manager started the process-wide services.
        EXPECT_STREQ(LogMessageTypeText("FbxLogMsg:Warning"), "WARNING");
        EXPECT_GT(DataTypeRegistry::Count(), 0);
        EXPECT_TRUE(PropertyNamePool::Exists());
        EXPECT_NE(TempFileObjectStore::Instance(), nullptr);
        // Class names are process-wide; only the first manager knows file types.
        EXPECT_FALSE(second->FindClassByName("FbxDocument").IsNull());
        EXPECT_FALSE(first->FindClassByFileType("SceneInfo", "").IsNull());
        EXPECT_TRUE(second->FindClassByFileType("SceneInfo", "").IsNull());
        EXPECT_EQ(second->DocumentCount(), 3);
        // One object in each manager. The survivor's list is checked below to hold its own earlier
        // object plus the one made after disposal.
        FbxObject* kept = first->CreateObject(FbxObject::ClassId, "kept");
        second->CreateObject(FbxObject::ClassId, "dropped");

        (firstGoesFirst ? first : second)->DisposeManager();
        FbxObjectManager* survivor = firstGoesFirst ? second : first;
        EXPECT_EQ(FbxObjectManager::LiveManagerCount(), 1);
        EXPECT_STREQ(LogMessageTypeText("FbxLogMsg:Warning"), "WARNING");
        EXPECT_FALSE(survivor->FindClassByName("FbxObject").IsNull());
        FbxObject* made = survivor->CreateObject(FbxObject::ClassId, "after");
        ASSERT_NE(made, nullptr);
        // Two objects: the survivor's own object from before the disposal and the one made just
        // now.
        EXPECT_EQ(survivor->ObjectCount(), 2);
        if (!firstGoesFirst)
        {
            // When the first manager survives, its earlier object is still usable.
            EXPECT_STREQ(kept->ReadName(), "kept");
        }
        survivor->DisposeManager();
        // After the last disposal every process-wide service checked below is gone: the class
        // names, the log kinds, the data types, the name pool, the temporary store and the filter
        // factory.
        EXPECT_EQ(FbxObjectManager::LiveManagerCount(), 0);
        // The last one stopped them.
        EXPECT_TRUE(ClassRegistry::FindClassByName("FbxDocument").IsNull());
        EXPECT_EQ(LogMessageTypeText("FbxLogMsg:Warning"), nullptr);
        EXPECT_EQ(DataTypeRegistry::Count(), 0);
        EXPECT_FALSE(PropertyNamePool::Exists());
        EXPECT_EQ(TempFileObjectStore::Instance(), nullptr);
        EXPECT_EQ(ObjectFilterFactory::Existing(), nullptr);
    }
}

TEST_F(ObjectManagerTest, CreationInContainerAndFromSource)
{
    ClassRef special = ClassNamed("ManagerTestSpecial", FbxObject::ClassId);
    FbxObject* container = Make(FbxObject::ClassId, "container");
    FbxObject* source = Make(special, "source");
    // Asks for a plain FbxObject, with a container and a clone source.
    FbxObject* made = manager->CreateObject(FbxObject::ClassId, "made", container, source);
    ASSERT_NE(made, nullptr);
    // A clone source passes its run-time class on, whatever class was asked for.
    EXPECT_TRUE(made->RuntimeClass().SameAs(special));
    // The new object is linked as a source of the container's root property.
    EXPECT_TRUE(container->RootProperty().HasSourceObject(made));
    // Three tracked objects: the container, the source and the new object, which is appended last
    // at index 2.
    EXPECT_EQ(manager->ObjectCount(), 3);
    EXPECT_EQ(manager->ObjectAt(2), made);
}

TEST_F(ObjectManagerTest, DeferredRemovalsApplyInOneSortedMerge)
{
    std::vector<FbxObject*> objects;
    for (int i = 0; i < 6; ++i)
        objects.push_back(Make(FbxObject::ClassId, "object"));
    // From here until the resume, untracking only queues the object.
    manager->DeferRemovals();
    for (int i : {4, 1, 2})
        manager->UntrackObject(objects[size_t(i)]);
    // Nothing leaves the list while removals are deferred.
    ASSERT_EQ(manager->ObjectCount(), 6);
    EXPECT_EQ(manager->ObjectAt(4), objects[4]);
    // The resume applies the three queued removals in one pass. The survivors, objects 0, 3 and 5,
    // come out in ascending pointer order, which is why the expected list is sorted.
    manager->ResumeRemovals();

    std::vector<FbxObject*> expected = {objects[0], objects[3], objects[5]};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(manager->ObjectCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager->ObjectAt(i), expected[size_t(i)]);
    // Without a deferral a resume does nothing; removals apply at once again.
    manager->ResumeRemovals();
    // With nothing deferred, the untrack takes effect at once and the count drops from 3 to 2.
    manager->UntrackObject(expected[0]);
    EXPECT_EQ(manager->ObjectCount(), 2);
    // Re-tracking objects 4, 1 and 2 brings the count to 5. Untracking expected[0] again, when it
    // is already out of the list, leaves that 5 unchanged.
    for (int i : {4, 1, 2})
        manager->TrackObject(objects[size_t(i)]);
    // An object in no list changes nothing.
    manager->UntrackObject(expected[0]);
    EXPECT_EQ(manager->ObjectCount(), 5);
    // expected[0] is no longer tracked, so the manager would not release it; the test drops it
    // itself.
    expected[0]->DropObject(false);
}

TEST_F(ObjectManagerTest, RemovalsInAnyOrderKeepTheOrderOfTheRest)
{
    std::vector<FbxObject*> objects;
    for (int i = 0; i < 300; ++i)
        objects.push_back(Make(FbxObject::ClassId, "object"));
    // Checks that the manager's list holds exactly the test's own vector, in the same order.
    auto expectRemaining = [&]
    {
        ASSERT_EQ(manager->ObjectCount(), int(objects.size()));
        for (int i = 0; i < int(objects.size()); ++i)
            ASSERT_EQ(manager->ObjectAt(i), objects[size_t(i)]) << i;
    };
    // Ends and middles, so that holes build up inside, at both ends and past a compaction.
    for (int step = 0; step < 250; ++step)
    {
        // Step 0 takes the front and step 1 the back. Step 2 takes index 74 % 298 = 74, since 298
        // objects remain by then. After 250 steps, 50 objects are left.
        size_t index = step % 3 == 0   ? 0
                       : step % 3 == 1 ? objects.size() - 1
                                       : (step * 37) % objects.size();
        objects[index]->DropObject(false);
        objects.erase(objects.begin() + long(index));
        // Checks at steps 0, 50, 100, 150 and 200, and again once the loop ends.
        if (step % 50 == 0)
            expectRemaining();
    }
    expectRemaining();
    // Tracked twice, an object is removed at its first place first.
    manager->TrackObject(objects[0]);
    objects.push_back(objects[0]);
    expectRemaining();
    // One untrack removes only the front entry, so the copy at the end keeps its place.
    manager->UntrackObject(objects[0]);
    objects.erase(objects.begin());
    expectRemaining();
}

TEST_F(ObjectManagerTest, ListWalkPassesTheObjectsInOrderOverHolesAndStopsWhenAsked)
{
    std::vector<FbxObject*> objects;
    TrackedObjectList list;
    for (int i = 0; i < 40; ++i)
    {
        FbxObject* object = Make(FbxObject::ClassId, "object");
        ASSERT_NE(object, nullptr);
        // Each object is taken out of the manager's list and put only into the local list, so the
        // walk sees just these 40 objects.
        manager->UntrackObject(object);
        ASSERT_TRUE(list.Append(object));
        objects.push_back(object);
    }
    // Holes at the front and inside, too few to be closed.
    std::vector<FbxObject*> expected = objects;
    // Indexes in descending order, so that erasing from expected does not shift the positions
    // still to be erased.
    for (size_t index : {20u, 6u, 5u, 0u})
    {
        ASSERT_TRUE(list.Remove(objects[index]));
        expected.erase(expected.begin() + long(index));
    }
    std::vector<FbxObject*> seen;
    // A callback that always returns true walks every object, in order and skipping the holes, and
    // ForEach returns true.
    EXPECT_TRUE(list.ForEach(
        [&seen](FbxObject* object)
        {
            seen.push_back(object);
            return true;
        }));
    EXPECT_EQ(seen, expected);
    seen.clear();
    // A callback that returns false on the third object stops the walk there, and ForEach returns
    // false.
    EXPECT_FALSE(list.ForEach(
        [&seen](FbxObject* object)
        {
            seen.push_back(object);
            return seen.size() < 3;
        }));
    EXPECT_EQ(seen, std::vector<FbxObject*>(expected.begin(), expected.begin() + 3));
    // These objects are in no manager list, so the test destroys them itself.
    for (FbxObject* object : objects)
        object->DropObject(false);
}

TEST_F(ObjectManagerTest, RecursiveDestructionFollowsTheOwnershipRule)
{
    // Registers classes under the names the ownership rule checks. Geometry derives from the
    // attribute class and skin derives from the deformer class.
    ClassRef scene = ClassNamed("FbxScene", FbxDocument::ClassId);
    ClassRef node = ClassNamed("FbxNode", FbxObject::ClassId);
    ClassRef attribute = ClassNamed("FbxNodeAttribute", FbxObject::ClassId);
    ClassRef deformer = ClassNamed("FbxDeformer", FbxObject::ClassId);
    ClassRef geometry = ClassNamed("FbxGeometry", attribute);
    ClassRef weightedMap = ClassNamed("FbxGeometryWeightedMap", FbxObject::ClassId);
    ClassRef skin = ClassNamed("FbxSkin", deformer);
    ClassRef cluster = ClassNamed("FbxCluster", FbxObject::ClassId);

    // The rule itself, object by object.
    FbxObject* n = Make(node, "node");
    FbxObject* plain = Make(FbxObject::ClassId, "plain");
    FbxObject* s = Make(skin, "skin");
    FbxObject* c = Make(cluster, "cluster");
    FbxObject* g = Make(geometry, "geometry");
    FbxObject* w = Make(weightedMap, "map");
    struct Case
    {
        FbxObject* owner;
        FbxObject* object;
        bool recursive;
        bool expected;
    };
    // Each case gives an owner, an object, the recursive flag and the expected answer. Without
    // recursion a node owns a skin, a geometry owns a skin or a weighted map but not a cluster,
    // and a skin owns a cluster. With recursion a plain object owns anything. A null owner or a
    // null object is never owned.
    const Case cases[] = {
        {n, s, false, true},    {n, plain, false, false},  {n, plain, true, true},
        {g, s, false, true},    {g, w, false, true},       {g, c, false, false},
        {s, c, false, true},    {s, plain, false, false},  {plain, c, false, false},
        {plain, c, true, true}, {nullptr, c, true, false}, {n, nullptr, true, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FbxObjectManager::OwnsForDestroy(k.owner, k.object, k.recursive), k.expected);

    // A shared attribute stays with the first node and goes with the second.
    FbxObject* other = Make(node, "other");
    FbxObject* shared = Make(attribute, "shared");
    n->RootProperty().LinkSourceObject(shared, 0);
    other->RootProperty().LinkSourceObject(shared, 0);
    // While a second node also links the attribute, the first node does not own it.
    EXPECT_FALSE(FbxObjectManager::OwnsForDestroy(n, shared, false));
    int before = manager->ObjectCount();
    // Dropping the other node removes only that node, which leaves the attribute linked to the
    // first node alone. From then on the first node owns it.
    other->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), before - 1);
    EXPECT_TRUE(FbxObjectManager::OwnsForDestroy(n, shared, false));

    // A skin takes its clusters; a plain object keeps its sources unless asked to recurse.
    s->RootProperty().LinkSourceObject(c, 0);
    plain->RootProperty().LinkSourceObject(w, 0);
    before = manager->ObjectCount();
    // The skin takes its cluster, so two objects go. The plain object does not own the map, so
    // only the plain object itself goes, which makes three in all.
    s->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), before - 2);
    plain->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), before - 3);
    g->RootProperty().LinkSourceObject(n, 0);
    n->RootProperty().LinkSourceObject(w, 0);
    // Recursing, the geometry takes the node, which takes its attribute and the map.
    g->DropObject(true);
    EXPECT_EQ(manager->ObjectCount(), before - 7);

    // A scene takes its sources, and what is linked below them joins the scene as well.
    // (The scene class may hold members of its own from the start.)
    FbxObject* sceneObject = Make(scene, "scene");
    // Counted first, because the scene class may start with members of its own.
    const int ownMembers = sceneObject->RootProperty().SourceObjectCount();
    FbxObject* child = Make(FbxObject::ClassId, "child", sceneObject);
    Make(FbxObject::ClassId, "grandchild", child);
    // Two more members: the child and the grandchild, which joined the scene through the child.
    EXPECT_EQ(sceneObject->RootProperty().SourceObjectCount(), ownMembers + 2);
    int documents = manager->DocumentCount();
    // Dropping the scene without recursion still takes its members. The document count falls by
    // one, and the object count comes back to where it was before the scene was made.
    sceneObject->DropObject(false);
    EXPECT_EQ(manager->DocumentCount(), documents - 1);
    EXPECT_EQ(manager->ObjectCount(), before - 7);
}

TEST(ObjectManagers, DisposingWithRemovalsStillDeferred)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxObject* gone = manager->CreateObject(FbxObject::ClassId, "gone");
    manager->CreateObject(FbxObject::ClassId, "kept");
    FbxDocument::MakeInManager(manager, "document");
    // Removals are deferred, so the dropped object stays in the list and the count is still 2.
    manager->DeferRemovals();
    gone->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), 2);
    // The queued object is not destroyed a second time, and the rest still goes.
    manager->DisposeManager();
    EXPECT_EQ(FbxObjectManager::LiveManagerCount(), 0);
}

TEST_F(ObjectManagerTest, ObjectsMadeInManagersAndClones)
{
    FbxObject* container = FbxObject::MakeInManager(manager, "container");
    ASSERT_NE(container, nullptr);
    // A null manager makes no object.
    EXPECT_EQ(FbxObject::MakeInManager(nullptr, "none"), nullptr);
    FbxObject* original = FbxObject::MakeInContainer(container, "original");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->OwnerManager(), manager);

    // A clone of kind 0 is a copy with the same name that is not an instance.
    FbxObject* copy = original->MakeClone(0, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->ReadName(), "original");
    EXPECT_FALSE(copy->IsInstance());

    // A clone of kind 1 is an instance that refers back to the original.
    FbxObject* instance = original->MakeClone(1, container, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsInstance());
    EXPECT_EQ(instance->InstancedObject(), original);

    // Clone kind 2 gives null.
    EXPECT_EQ(original->MakeClone(2, nullptr, nullptr), nullptr);
    // An object's text translation goes through its owning manager.
    EXPECT_STREQ(original->TranslateText("text", nullptr), manager->TranslateText("text", nullptr));
}

TEST_F(ObjectManagerTest, PlainObjectsOffloadNoBulkContent)
{
    FbxObject* object = FbxObject::MakeInManager(manager, "plain");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->HasContent()); // content starts in memory
    // A plain object has no bulk content to offload, so the reserved query and reading from the
    // null store both give false.
    EXPECT_FALSE(object->ReservedQuery());
    EXPECT_FALSE(NullObjectStore().Read(object));
}
