/*
 * Tests FbxObject without a manager: ids and flags, user data, classes registered from a test
 * table, the class page that holds the class default values, names and name spaces, destruction of
 * owned sources, document membership that spreads along source links, and the events that reach
 * listeners and connection hooks. SetUp creates the property name pool and a number type, then
 * registers the built-in classes and the test table. TearDown undoes these in reverse. The probe
 * classes count their live objects and record what their property builder saw, and the tests rely
 * on those counters.
 */
#include "objects/FbxObject.h"
#include "foundation/LogKindRegistry.h"
#include "objects/ClassRegistry.h"
#include "objects/ConnectionHolder.h"
#include "objects/FbxDocument.h"
#include "objects/PropertyChangedEvent.h"
#include "objects/PropertyNamePool.h"
#include "objects/PropertyStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace kit;

namespace
{
// The number type for every probe's "Size" property. It is created in SetUp and released in
// TearDown, so each test starts with a fresh type.
DataTypeRef gDoubleType;

// Test classes: each counts its live objects, records what its property builder saw, and gives
// its objects a "Size" property with the class default 1.
template <int N> class Probe : public FbxObject
{
public:
    // Filled in when the test table is registered, and cleared again when the type registry is
    // cleared.
    static inline ClassRef ClassId;
    // Incremented in the constructor and decremented in the destructor. A value of 0 means every
    // object of this probe type has been destroyed.
    static inline int sLive = 0;
    // Holds one entry per built object, so a test can see which build was the first of its class.
    static inline std::vector<bool> sFirstObjectFlags;
    static inline uint32_t sFlagsWhileBuilding = 0;

    static FbxObject* NewInstance(FbxObjectManager* manager, const char* name, FbxObject* source)
    {
        return Instantiate<Probe>(manager, name, source);
    }

    Probe(FbxObjectManager* manager, const char* name) : FbxObject(manager, name) { ++sLive; }
    ~Probe() override { --sLive; }
    ClassRef ClassOf() const override { return ClassId; }
    // Adds "Size" to every object, but assigns 1.0 only for the first object of the class. Objects
    // made later see that value through the class page rather than setting it themselves.
    void BuildClassProperties(bool firstObject) override
    {
        sFirstObjectFlags.push_back(firstObject);
        sFlagsWhileBuilding = AllFlags();
        PropertyRef size = PropertyRef::CreateOnObject(this, gDoubleType, "Size", nullptr, true);
        if (firstObject)
            size.AssignAsDouble(1.0);
    }
};
using Widget = Probe<0>;
using Document = Probe<1>;

// A class with a connection hook of its own, which records each event it is told of.
class Recorder : public Probe<2>
{
public:
    static inline std::vector<std::string> sSeen;

    static FbxObject* NewInstance(FbxObjectManager* manager, const char* name, FbxObject* source)
    {
        return Instantiate<Recorder>(manager, name, source);
    }

    using Probe<2>::Probe;
    bool OnConnectionEvent(const ConnectionEvent& event) override
    {
        // Records the object's name and the event kind, then passes the event on to the base hook
        // so that normal handling still happens.
        sSeen.push_back(std::string(ReadName()) + " " + std::to_string(event.kind));
        return Probe<2>::OnConnectionEvent(event);
    }
};

// The Widget row alone gives a name prefix, "Widget::". This is the prefix the Names test expects
// PrefixedName to put in front of a widget's name.
const ClassTableRow kTestClasses[] = {
    {"Widget", &Widget::ClassId, &FbxObject::ClassId, Widget::NewInstance, "Widget", "",
     "Widget::"},
    {"ProbeDocument", &Document::ClassId, &FbxDocument::ClassId, Document::NewInstance,
     "ProbeDocument", "", nullptr},
    {"Recorder", &Recorder::ClassId, &FbxObject::ClassId, Recorder::NewInstance, "Recorder", "",
     nullptr},
};

class FbxObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name pool and the number type must exist before any class is registered, because the
        // probes' builders create named, typed properties.
        ASSERT_TRUE(PropertyNamePool::Create());
        gDoubleType = DataTypeRef(PropertyStore::MakeTyped("Number", TypeCode::Double), 0);
        ClassRegistry::RegisterClasses(&types_);
        ClassRegistry::RegisterTable(kTestClasses, &types_);
    }
    void TearDown() override
    {
        // The reverse of SetUp: classes first, then log channels, then the number type, and the
        // name pool last.
        types_.Clear();
        ClassRegistry::ReleaseLogChannels();
        PropertyStore::Remove(gDoubleType.Page(), 0);
        PropertyNamePool::Destroy();
    }

    static FbxObject* Make(ClassRef classRef, const char* name, FbxObject* source = nullptr)
    {
        // Made without a manager, so the object is not tracked, and each test must drop what it
        // makes.
        return ClassInfo::Allocate(classRef, nullptr, name, source);
    }
    static double Size(const FbxObject* object)
    {
        return object->LookupProperty("Size", true).ValueAsDouble();
    }

    ClassTypeRegistry types_;
};

class ChangeListener : public EventListener
{
public:
    explicit ChangeListener(std::vector<std::string>& seen) : seen_(seen) {}
    int32_t HandledEventType() const override { return PropertyChangedEvent::StaticTypeId(); }
    void HandleEvent(const KitEvent& event) override
    {
        // Records only the name of the property that changed.
        seen_.push_back(static_cast<const PropertyChangedEvent&>(event).Property().NameChars());
    }

private:
    std::vector<std::string>& seen_;
};
} // namespace

TEST_F(FbxObjectTest, RegistrationBringsTheLogKindsAndReleaseTakesThemAway)
{
    EXPECT_STREQ(LogMessageTypeText("FbxLogMsg:Warning"), "WARNING");
    EXPECT_TRUE(ClassRegistry::FindClassByName("FbxObject").SameAs(FbxObject::ClassId));
    EXPECT_TRUE(ClassRegistry::FindClassByName("Widget").IsA(FbxObject::ClassId));
    // Clearing the types and releasing the log channels takes away the log kinds and every class,
    // and leaves even FbxObject's class id null.
    types_.Clear();
    ClassRegistry::ReleaseLogChannels();
    EXPECT_EQ(LogMessageTypeText("FbxLogMsg:Warning"), nullptr);
    EXPECT_EQ(ClassRegistry::ClassCount(), 0);
    EXPECT_TRUE(FbxObject::ClassId.IsNull());
    // Registering again restores the built-in classes under their type names.
    ClassRegistry::RegisterClasses(&types_);
    EXPECT_TRUE(types_.Find("Object", "").SameAs(FbxObject::ClassId));
}

TEST_F(FbxObjectTest, IdsStartAtZeroAndRise)
{
    // The first object of a process: asked of a fresh process, since this one made objects in
    // earlier tests. The child runs only this test, and its exit code carries the id.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this block alone and exits with 0 only if the first object ever made
    // got id 0.
    EXPECT_EXIT(
        {
            FbxObject* first = Make(FbxObject::ClassId, "a");
            const uint64_t id = first->UniqueId();
            first->DropObject(false);
            std::_Exit(id == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    FbxObject* first = Make(FbxObject::ClassId, "a");
    FbxObject* second = Make(Widget::ClassId, "b");
    ASSERT_TRUE(first && second);
    const uint64_t base = first->UniqueId();
    EXPECT_EQ(second->UniqueId(), base + 1);
    // The serial id points to the same value as the unique id.
    EXPECT_EQ(*second->SerialId(), base + 1);
    first->DropObject(false);
    FbxObject* third = Make(FbxObject::ClassId, "c");
    // Id base + 1 is still held by the second object, and the freed id base is not handed out
    // again, so the third object gets base + 2.
    EXPECT_EQ(third->UniqueId(), base + 2); // ids are never reused
    second->DropObject(false);
    third->DropObject(false);
}

TEST_F(FbxObjectTest, FlagsDuringAndAfterConstruction)
{
    FbxObject* widget = Make(Widget::ClassId, "w");
    // During the build the flags read 0x24. Once construction ends they read 0x25, so bit 0x1 is
    // added after the builder has run.
    EXPECT_EQ(Widget::sFlagsWhileBuilding, 0x24u);
    EXPECT_EQ(widget->AllFlags(), 0x25u);
    EXPECT_TRUE(widget->HasContent());
    EXPECT_EQ(widget->ContentLoadCount(), 1);
    EXPECT_EQ(widget->AcquireContent(), 0); // no loader outside a document

    widget->SetFlags(0x2 | 0x8, true);
    EXPECT_TRUE(widget->IsFlag3Set());
    EXPECT_TRUE(widget->TestFlags(0x2));
    widget->SetFlag3(false);
    // 0x25 | 0x2 | 0x8 is 0x2F, and SetFlag3(false) clears 0x8, which leaves 0x27.
    EXPECT_EQ(widget->AllFlags(), 0x27u);
    widget->SetAllFlags(0);
    EXPECT_FALSE(widget->TestFlags(0xffffffff));
    widget->DropObject(false);
}

TEST_F(FbxObjectTest, UserDataKeyedBySerialId)
{
    FbxObject* a = Make(FbxObject::ClassId, "a");
    FbxObject* b = Make(FbxObject::ClassId, "b");
    int first = 1, second = 2, third = 3;
    a->StoreUserPointer(a->SerialId(), &first);
    a->StoreUserPointer(b->SerialId(), &second);
    EXPECT_EQ(a->UserPointerOf(a->SerialId()), &first);
    EXPECT_EQ(a->UserPointerOf(b->SerialId()), &second);
    // Storing under a key that is already present replaces the pointer in place, so there are
    // still two entries.
    a->StoreUserPointer(a->SerialId(), &third); // a present key: replaced in place
    EXPECT_EQ(a->UserPointerOf(a->SerialId()), &third);
    EXPECT_EQ(a->UserDataCount(), 2);
    // The key is the id's value, not the pointer that carries it.
    const uint64_t copy = *a->SerialId();
    // Lookup compares the value behind the pointer: a separate copy of the id finds the same
    // entry, and a null key finds nothing.
    EXPECT_EQ(a->UserPointerOf(&copy), &third);
    EXPECT_EQ(b->UserPointerOf(b->SerialId()), nullptr);
    EXPECT_EQ(a->UserPointerOf(nullptr), nullptr);
    a->DropObject(false);
    b->DropObject(false);
}

TEST_F(FbxObjectTest, ClassTestsAndTypeResolution)
{
    EXPECT_TRUE(types_.Find("Object", "").SameAs(FbxObject::ClassId));
    // A type name resolves to the class registered for it; here "Scene" maps to FbxScene.
    EXPECT_TRUE(types_.Find("Scene", nullptr).SameAs(ClassRegistry::FindClassByName("FbxScene")));

    FbxObject* widget = Make(types_.Find("Widget", ""), "w");
    FbxObject* plain = Make(FbxObject::ClassId, "p");
    FbxObject* other = Make(Widget::ClassId, "v");
    EXPECT_TRUE(widget->ClassOf().IsA(FbxObject::ClassId));
    EXPECT_FALSE(plain->ClassOf().IsA(Widget::ClassId));
    EXPECT_TRUE(widget->IsSameClass(other));
    // IsSameClass is false for the object itself, even though its class is the same.
    EXPECT_FALSE(widget->IsSameClass(widget));
    EXPECT_FALSE(widget->IsSameClass(plain));
    EXPECT_FALSE(widget->HasRuntimeClass());

    // A type that no class handles gets a run-time class sharing an existing allocator.
    ClassRef rig = ClassRegistry::RegisterRuntimeClass(&types_, "Rig", FbxObject::ClassId,
                                                       ClassInfo::Allocator(FbxObject::ClassId),
                                                       "Rig", "Skeletal");
    ClassRef found = types_.Find("Rig", "Skeletal");
    ASSERT_TRUE(found.SameAs(rig));
    // The run-time class shares FbxObject's allocator, so the object made from it is a plain
    // FbxObject until the run-time class is stored on it.
    FbxObject* custom = Make(found, "r");
    ASSERT_NE(custom, nullptr);
    custom->StoreRuntimeClass(found);
    // Even after that, ClassOf still gives the static class; only the run-time queries see "Rig".
    EXPECT_TRUE(custom->ClassOf().SameAs(FbxObject::ClassId));
    EXPECT_TRUE(custom->HasRuntimeClass());
    EXPECT_TRUE(custom->RuntimeClassIsA(rig));
    EXPECT_EQ(custom->FileSubTypeName(), "Skeletal");

    for (FbxObject* object : {widget, plain, other, custom})
        object->DropObject(false);
}

TEST_F(FbxObjectTest, ClassRootPageFollowsTheObjectsOfTheClass)
{
    Widget::sFirstObjectFlags.clear();
    FbxObject* a = Make(Widget::ClassId, "a");
    FbxObject* b = Make(Widget::ClassId, "b");
    // Only the first of the two widgets builds as the first object of its class.
    EXPECT_EQ(Widget::sFirstObjectFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(ClassInfo::InstanceCount(Widget::ClassId), 2);
    EXPECT_TRUE(a->ClassPage().Exists());
    // b never set a value, so it reads the 1.0 that the first build put on the class page.
    EXPECT_EQ(Size(b), 1.0); // inherited from the class page

    a->LookupProperty("Size", true).AssignAsDouble(5.0);
    EXPECT_EQ(Size(a), 5.0);
    EXPECT_EQ(Size(b), 1.0);
    EXPECT_FALSE(a->HasSameProperties(*b));
    // The copy brings over the property values and the name as well.
    b->CopyFrom(*a);
    EXPECT_EQ(Size(b), 5.0);
    EXPECT_STREQ(b->ReadName(), "a");
    EXPECT_TRUE(a->HasSameProperties(*b));
    // Restoring class values puts b's Size back to the class page's 1.0.
    b->RestoreClassValues();
    EXPECT_EQ(Size(b), 1.0);

    a->DropObject(false);
    b->DropObject(false);
    EXPECT_EQ(ClassInfo::InstanceCount(Widget::ClassId), 0);
    // Once the last widget is gone the class page goes too. The next widget builds as the first
    // object again and sets 1.0 anew.
    EXPECT_FALSE(ClassInfo::ClassPage(Widget::ClassId)->Exists());
    FbxObject* c = Make(Widget::ClassId, "c");
    EXPECT_EQ(Widget::sFirstObjectFlags.back(), true);
    EXPECT_EQ(Size(c), 1.0);
    c->DropObject(false);
}

TEST_F(FbxObjectTest, InstancesOfAnotherObject)
{
    FbxObject* original = Make(Widget::ClassId, "o");
    original->LookupProperty("Size", true).AssignAsDouble(7.0);
    original->SetFlags(0x8, true);
    // A source passed at creation makes the new object an instance of it: the instance takes the
    // source's flag word and its Size of 7.0, and the source records the instance.
    FbxObject* instance = Make(Widget::ClassId, "i", original);
    EXPECT_TRUE(instance->IsInstance());
    EXPECT_EQ(instance->InstancedObject(), original);
    EXPECT_TRUE(instance->IsFlag3Set()); // the source's flag word comes along
    EXPECT_EQ(Size(instance), 7.0);
    EXPECT_EQ(original->InstanceCount(), 1);
    EXPECT_EQ(original->InstanceAt(0), instance);
    EXPECT_FALSE(original->IsInstance());
    // Dropping the instance removes it from the original's instance list.
    instance->DropObject(false);
    EXPECT_FALSE(original->HasInstances());
    original->DropObject(false);
}

TEST_F(FbxObjectTest, Names)
{
    struct StripCase
    {
        const char* text;
        const char* stripped;
    } strips[] = {
        {"Model::Cube", "Cube"}, {"Cube", "Cube"}, {"A::B::C", "B::C"}, {"", ""}, {"::", ""},
    };
    for (const StripCase& c : strips)
        EXPECT_EQ(StripNamePrefix(c.text), c.stripped) << c.text;
    EXPECT_EQ(StripNamePrefix(nullptr), "");

    FbxObject* widget = Make(Widget::ClassId, "Cube");
    FbxObject* plain = Make(FbxObject::ClassId, nullptr);
    EXPECT_EQ(widget->PrefixedName(), "Widget::Cube");
    // An object with a null name has an empty prefixed name.
    EXPECT_EQ(plain->PrefixedName(), "");
    widget->AssignName("Box");
    EXPECT_EQ(widget->OriginalName(), "Cube");
    widget->AssignNameAndInitial("rig:arm:Hand");
    EXPECT_EQ(widget->OriginalName(), "rig:arm:Hand");
    EXPECT_EQ(widget->NameWithoutNameSpace(), "rig:arm:Hand");
    widget->AssignNameSpace("rig:arm");
    EXPECT_EQ(widget->NameWithoutNameSpace(), "Hand");
    // The name-space text is joined in front of the whole stored name, which here already holds
    // it; the result is "rig:armrig:arm:Hand".
    EXPECT_EQ(widget->NameWithNameSpace(), "rig:armrig:arm:Hand");

    KitStringPtrArray parts;
    widget->NameSpaceParts(':', parts);
    ASSERT_EQ(parts.Count(), 2);
    // The parts come out innermost first: "arm", then "rig".
    EXPECT_EQ(*parts.At(0), "arm");
    EXPECT_EQ(*parts.At(1), "rig");
    KitStringPtrArray none;
    plain->NameSpaceParts(':', none);
    EXPECT_EQ(none.Count(), 0);

    // A name that does not hold its name-space text keeps every letter.
    widget->AssignName("Hand");
    // The name "Hand" does not hold the name-space text, so nothing is cut from it.
    EXPECT_EQ(widget->NameWithoutNameSpace(), "Hand");
    widget->DropObject(false);
    plain->DropObject(false);
}

// The initial name stays what the object was made (or last named-and-initialised) with,
// however often the current name changes and whatever text the new name is taken from.
TEST_F(FbxObjectTest, InitialNameOutlivesRenames)
{
    FbxObject* widget = Make(Widget::ClassId, "Cube");
    EXPECT_EQ(widget->OriginalName(), "Cube");
    // Renaming an object to its own current text leaves the name intact.
    widget->AssignName(widget->ReadName());
    EXPECT_STREQ(widget->ReadName(), "Cube");
    widget->AssignName("Box");
    widget->AssignName("Crate");
    EXPECT_STREQ(widget->ReadName(), "Crate");
    EXPECT_EQ(widget->OriginalName(), "Cube");

    widget->AssignNameAndInitial("Hand");
    EXPECT_EQ(widget->OriginalName(), "Hand");
    widget->AssignName("Arm");
    EXPECT_EQ(widget->OriginalName(), "Hand");
    EXPECT_STREQ(widget->ReadName(), "Arm");

    FbxObject* copy = Make(Widget::ClassId, "Other");
    // Copying brings over both the current name and the initial name.
    copy->CopyFrom(*widget);
    EXPECT_EQ(copy->OriginalName(), "Hand");
    EXPECT_STREQ(copy->ReadName(), "Arm");
    FbxObject* fresh = Make(Widget::ClassId, "Fresh");
    copy->CopyFrom(*fresh);
    EXPECT_EQ(copy->OriginalName(), "Fresh");
    copy->AssignName("Later");
    EXPECT_EQ(copy->OriginalName(), "Fresh");
    for (FbxObject* object : {widget, copy, fresh})
        object->DropObject(false);
}

TEST_F(FbxObjectTest, TearDownDestroysWhatTheOwnerOwns)
{
    // owner <- a <- c and owner <- b, as source links
    struct Group
    {
        FbxObject *owner, *a, *b, *c;
    };
    // Builds owner <- a <- c and owner <- b as source links, with a freshly made owner of the
    // given class.
    auto build = [](ClassRef ownerClass)
    {
        Group g;
        g.owner = ClassInfo::Allocate(ownerClass, nullptr, "owner", nullptr);
        g.a = ClassInfo::Allocate(Widget::ClassId, nullptr, "a", nullptr);
        g.b = ClassInfo::Allocate(Widget::ClassId, nullptr, "b", nullptr);
        g.c = ClassInfo::Allocate(Widget::ClassId, nullptr, "c", nullptr);
        g.owner->RootProperty().LinkSourceObject(g.a, 0);
        g.owner->RootProperty().LinkSourceObject(g.b, 0);
        g.a->RootProperty().LinkSourceObject(g.c, 0);
        return g;
    };

    Group group = build(Widget::ClassId);
    // Recursive destruction takes all four objects.
    group.owner->DropObject(true);
    EXPECT_EQ(Widget::sLive, 0);

    group = build(Widget::ClassId);
    group.owner->DropObject(false); // not recursive: the sources stay, unlinked
    EXPECT_EQ(Widget::sLive, 3);
    // a is no longer linked to the owner, but it keeps its own link to c.
    EXPECT_EQ(group.a->RootProperty().DestinationCount(), 0);
    EXPECT_EQ(group.a->RootProperty().SourceCount(), 1);
    group.a->DropObject(false);
    EXPECT_EQ(Widget::sLive, 2);
    group.b->DropObject(false);
    group.c->DropObject(false);

    // A scene owns its sources even when the destruction is not recursive; c joined the scene
    // when it was linked below a, which lay in it.
    const ClassRef sceneClass = ClassRegistry::FindClassByName("FbxScene");
    group = build(sceneClass);
    // c joined the scene through a, so the scene owns all three and a non-recursive drop takes
    // them all.
    EXPECT_EQ(group.c->DirectDocument(), group.owner);
    group.owner->DropObject(false);
    EXPECT_EQ(Widget::sLive, 0);

    // Objects linked in a loop are destroyed once each.
    FbxObject* x = Make(Widget::ClassId, "x");
    FbxObject* y = Make(Widget::ClassId, "y");
    x->RootProperty().LinkSourceObject(y, 0);
    y->RootProperty().LinkSourceObject(x, 0);
    // The loop does not cause either object to be destroyed twice.
    x->DropObject(true);
    EXPECT_EQ(Widget::sLive, 0);

    // Under the tear-down switch an object destroys nothing it owns: the whole group goes one
    // by one, as a scene's mass destruction does.
    group = build(sceneClass);
    SetObjectTearDownSwitch(true);
    // With the switch on, even a recursive drop takes only the owner, so all three widgets remain
    // until each is dropped.
    group.owner->DropObject(true);
    EXPECT_EQ(Widget::sLive, 3);
    for (FbxObject* object : {group.a, group.b, group.c})
        object->DropObject(true);
    SetObjectTearDownSwitch(false);
    EXPECT_EQ(Widget::sLive, 0);

    // An owner that outlives such a group forgets its links to it.
    group = build(Widget::ClassId);
    SetObjectTearDownSwitch(true);
    for (FbxObject* object : {group.a, group.b, group.c})
        object->DropObject(false);
    SetObjectTearDownSwitch(false);
    // Dropping the sources under the switch left stale entries on the owner. Releasing its root
    // connection storage clears them before the owner itself is dropped.
    group.owner->ReleaseRootConnectionStorage();
    EXPECT_EQ(group.owner->RootProperty().SourceCount(), 0);
    group.owner->DropObject(false);
    EXPECT_EQ(Widget::sLive, 0);
}

TEST_F(FbxObjectTest, DocumentsPullInObjectsLinkedToPropertiesAfterTheRootsSources)
{
    FbxObject* document = Make(Document::ClassId, "doc");
    FbxObject* a = Make(Widget::ClassId, "a");
    FbxObject* b = Make(Widget::ClassId, "b");
    FbxObject* c = Make(Widget::ClassId, "c");
    FbxObject* d = Make(Widget::ClassId, "d");
    // b hangs from a's Size property, while c and d hang below a's root.
    ASSERT_TRUE(a->LookupProperty("Size", true).LinkSourceObject(b, 0));
    ASSERT_TRUE(a->RootProperty().LinkSourceObject(c, 0));
    ASSERT_TRUE(c->RootProperty().LinkSourceObject(d, 0));

    document->RootProperty().LinkSourceObject(a, 0);
    // Depth first from the root's sources, then those of the object's other properties.
    const PropertyRef members = document->RootProperty();
    ASSERT_EQ(members.SourceObjectCount(), 4);
    // The order is a, then c and d below a's root, and only then b from a's other property.
    const FbxObject* expected[] = {a, c, d, b};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(members.SourceObjectAt(i), expected[i]) << i;

    for (FbxObject* object : {a, b, c, d, document})
        object->DropObject(false);
}

TEST_F(FbxObjectTest, PropertyChangesReachTheObjectsOwnListeners)
{
    std::vector<std::string> seen, seenByOther;
    FbxObject* widget = Make(Widget::ClassId, "w");
    FbxObject* other = Make(Widget::ClassId, "o");
    widget->Emitter().AddListener(KitNew<ChangeListener>(seen));
    // The same listener type is added twice, and each instance records the change once. The other
    // object, which has widget as a source, hears nothing.
    widget->Emitter().AddListener(KitNew<ChangeListener>(seen));
    other->Emitter().AddListener(KitNew<ChangeListener>(seenByOther));
    other->RootProperty().LinkSourceObject(widget, 0);

    widget->LookupProperty("Size", true).AssignAsDouble(2.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Size", "Size"}));
    EXPECT_TRUE(seenByOther.empty());
    widget->DropObject(false); // frees both listeners
    other->DropObject(false);
}

TEST_F(FbxObjectTest, HooksOfTheirOwnHearEveryLinkEventBesidePlainObjects)
{
    FbxObject* widget = Make(Widget::ClassId, "w");
    FbxObject* first = Make(Recorder::ClassId, "r1");
    FbxObject* second = Make(Recorder::ClassId, "r2");
    Recorder::sSeen.clear();
    first->RootProperty().LinkSourceObject(widget, 0);
    widget->RootProperty().LinkSourceObject(second, 0);
    widget->RootProperty().UnlinkSourceObject(second);
    // r1 hears three events when widget is linked below it. r2 hears three when it is linked below
    // widget and three more when it is unlinked. A link in which a recorder takes no part is not
    // reported to it.
    EXPECT_EQ(Recorder::sSeen, (std::vector<std::string>{"r1 0", "r1 1", "r1 2", "r2 0", "r2 1",
                                                         "r2 2", "r2 3", "r2 4", "r2 5"}));
    for (FbxObject* object : {widget, first, second})
        object->DropObject(false);
}

TEST_F(FbxObjectTest, LinkingAnObjectOfADocumentPullsBackWhatLeftItBelow)
{
    FbxObject* document = Make(Document::ClassId, "doc");
    FbxObject* a = Make(Widget::ClassId, "a");
    FbxObject* b = Make(Widget::ClassId, "b");
    FbxObject* c = Make(Widget::ClassId, "c");
    document->RootProperty().LinkSourceObject(a, 0);
    document->RootProperty().LinkSourceObject(c, 0);
    a->RootProperty().LinkSourceObject(b, 0);
    // b leaves the document but stays linked below a.
    b->AttachToDocument(nullptr); // still below a, out of the document
    ASSERT_EQ(b->DirectDocument(), nullptr);

    // a is in the document already; linking it below c walks what lies below it again.
    c->RootProperty().LinkSourceObject(a, 0);
    EXPECT_EQ(a->DirectDocument(), document);
    EXPECT_EQ(b->DirectDocument(), document);
    for (FbxObject* object : {a, b, c, document})
        object->DropObject(false);
}

TEST_F(FbxObjectTest, DocumentsPullInWhatLiesBelow)
{
    FbxObject* document = Make(Document::ClassId, "doc");
    FbxObject* otherDocument = Make(Document::ClassId, "other");
    FbxObject* a = Make(Widget::ClassId, "a");
    FbxObject* b = Make(Widget::ClassId, "b");
    a->RootProperty().LinkSourceObject(b, 0);
    // With no document above it, an object's top document is null.
    EXPECT_EQ(a->TopDocument(), nullptr);

    document->RootProperty().LinkSourceObject(a, 0);
    EXPECT_EQ(a->DirectDocument(), document);
    EXPECT_EQ(b->DirectDocument(), document);
    EXPECT_EQ(b->TopDocument(), document);
    EXPECT_EQ(document->TopDocument(), document);
    EXPECT_EQ(b->OwnerScene(), nullptr);

    // An object below an object in a document joins it as well.
    FbxObject* c = Make(Widget::ClassId, "c");
    b->RootProperty().LinkSourceObject(c, 0);
    EXPECT_EQ(c->DirectDocument(), document);

    // An object already in a document does not move into another one.
    a->AttachToDocument(otherDocument); // an object lies in one document
    EXPECT_EQ(a->DirectDocument(), document);
    // Detaching a takes only a out of the document; b stays in it.
    a->AttachToDocument(nullptr);
    EXPECT_EQ(a->DirectDocument(), nullptr);
    EXPECT_EQ(b->DirectDocument(), document);

    // Linking the document below another document makes the outer one the top document of
    // everything below it.
    otherDocument->RootProperty().LinkSourceObject(document, 0);
    EXPECT_EQ(b->TopDocument(), otherDocument);

    for (FbxObject* object : {a, b, c, document, otherDocument})
        object->DropObject(false);
}
