/*
 * Exercises how objects are made while a file is read. ResolveObjectClass maps a type name and
 * subtype to a registered class, or registers a new runtime class under a given fallback.
 * CreateObjectForRead and CreateGenericObjectForRead then build an object of that class, clone a
 * referenced object, or hand back the referenced object itself. PropertyTemplateMap keeps one
 * template object per exact class and copies its values, flags and extra properties onto new
 * objects. The fixture registers Thing and SmallThing for the whole process and destroys the
 * templates before the base fixture tears down the manager.
 */
#include "FileIoManagerFixture.h"

#include "fileio/PropertyIndexBatchScope.h"
#include "fileio/PropertyTemplateMap.h"
#include "fileio/ReadObjectCreation.h"
#include "fileio/XRefManagerScope.h"
#include "objects/XRefManager.h"
#include "objects/ClassRegistry.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/FbxLibrary.h"
#include "objects/ObjectClass.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNull.h"

using namespace kit;

namespace
{

// A class with one class property, "Size" (default 1), and a class derived from it.
class Thing : public ObjectClass<Thing, FbxObject>
{
public:
    Thing(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    // The base version runs first so FbxObject's own properties exist before "Size" is added with
    // its class default of 1.0; firstObject is passed through unchanged.
    void BuildClassProperties(bool firstObject) override
    {
        FbxObject::BuildClassProperties(firstObject);
        const double one = 1.0;
        PropertyRef::InitDouble(this, "Size", DataTypeOf(StandardDataType::Number), &one,
                                firstObject, 0);
    }
    PropertyRef Size() const { return LookupProperty("Size", true); }
};

class SmallThing : public ObjectClass<SmallThing, Thing>
{
public:
    SmallThing(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class ReaderObjectsTest : public FileIoManagerTest
{
protected:
    void SetUp() override
    {
        FileIoManagerTest::SetUp();
        static const ClassTableRow rows[] = {
            ClassRow<Thing>("Thing", "Thing", "", nullptr),
            ClassRow<SmallThing>("SmallThing", "Thing", "Small", nullptr),
        };
        // Class ids outlive a single test while SetUp runs once per test, so the table is
        // registered only while Thing has no id yet.
        if (Thing::ClassId.IsNull())
            ClassRegistry::RegisterTable(rows, nullptr);
    }
    // Templates go before their manager.
    void TearDown() override
    {
        templates.DestroyTemplates();
        FileIoManagerTest::TearDown();
    }

    // A template of the class whose "Size" holds its own value.
    FbxObject* SizeTemplate(ClassRef classRef, double size)
    {
        // The template is a manager object named from its class ("Thing_TemplateObject" for
        // Thing). Setting "Size" makes the template's value differ from the class default, which
        // is what later tests look for.
        FbxObject* templateObject = PropertyTemplateMap::MakeTemplateObject(manager, classRef);
        templateObject->LookupProperty("Size", true).AssignAsDouble(size);
        return templateObject;
    }

    PropertyTemplateMap templates;
};

} // namespace

TEST_F(ReaderObjectsTest, ClassesResolveInTheirOrder)
{
    ClassRef fallback = FbxObject::ClassId;
    // An older type name stands for its definition class once that is registered.
    ClassRef environment = ResolveObjectClass("KFbxEnvironment", "", manager, fallback);
    EXPECT_STREQ(ClassInfo::ClassName(environment), "KFbxEnvironment_");
    ClassRef definition = manager->RegisterRuntimeClass("ADSKEnvironmentDefinition", fallback,
                                                        ClassInfo::Allocator(fallback), nullptr,
                                                        nullptr);
    // After "ADSKEnvironmentDefinition" is registered, the same call returns that class instead.
    EXPECT_EQ(ResolveObjectClass("KFbxEnvironment", "", manager, fallback), definition);

    EXPECT_EQ(ResolveObjectClass("Document", "", manager, fallback), FbxDocument::ClassId);
    // "Other" names no class, yet the result is Thing, the class the subtype names.
    EXPECT_EQ(ResolveObjectClass("Other", "Thing", manager, fallback), Thing::ClassId);
    EXPECT_EQ(ResolveObjectClass("FbxLibrary", "Unknown", manager, fallback), FbxLibrary::ClassId);

    // No class fits: one is made below the fallback and found by the next record of the pair.
    ClassRef made = ResolveObjectClass("Geometry", "Spline", manager, Thing::ClassId);
    EXPECT_STREQ(ClassInfo::ClassName(made), "Geometry_Spline");
    EXPECT_EQ(ClassInfo::Parent(made), Thing::ClassId);
    EXPECT_STREQ(ClassInfo::FileTypeName(made, false), "Geometry");
    EXPECT_STREQ(ClassInfo::SubTypeName(made), "Spline");
    // A second lookup with another fallback returns the class made above: the class is found by
    // its name, and the fallback is used only when a class is made.
    EXPECT_EQ(ResolveObjectClass("Geometry", "Spline", manager, FbxObject::ClassId), made);
    FbxObject* spline = manager->CreateObject(made, "curve");
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->ClassOf().IsA(Thing::ClassId));
    // With no manager, no class is found and none is made, so the reference is null.
    EXPECT_TRUE(ResolveObjectClass("A", "B", nullptr, fallback).IsNull());
}

TEST_F(ReaderObjectsTest, ObjectsForReadAreOfTheTargetClass)
{
    ASSERT_TRUE(templates.AddTemplate(Thing::ClassId, SizeTemplate(Thing::ClassId, 5.0)));
    Thing* thing = CreateObjectForRead<Thing>(manager, "Cube", nullptr, &templates);
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->ReadName(), "Cube");
    // 5.0 comes from the template; without it the class default of 1.0 would show.
    EXPECT_EQ(thing->Size().ValueAsDouble(), 5.0);

    // An override class counts only when its objects are of the target class.
    Thing* small = CreateObjectForRead<Thing>(manager, "Pebble", nullptr, &templates, "SmallThing");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->ClassOf(), SmallThing::ClassId);
    EXPECT_EQ(small->Size().ValueAsDouble(), 1.0); // templates are not inherited
    int objects = manager->ObjectCount();
    // A Thing is not a SmallThing, so the call returns null. The unchanged object count shows that
    // no object is left behind.
    EXPECT_EQ(CreateObjectForRead<SmallThing>(manager, "x", nullptr, &templates, "Thing"), nullptr);
    EXPECT_EQ(manager->ObjectCount(), objects);
    // An override naming no registered class does not stop creation.
    EXPECT_NE(CreateObjectForRead<Thing>(manager, "y", nullptr, nullptr, "NoSuchClass"), nullptr);
}

TEST_F(ReaderObjectsTest, AReferencedObjectIsClonedWhenItsContentIsAtHand)
{
    Thing* original = Thing::MakeInManager(manager, "Original");
    original->Size().AssignAsDouble(7.0);
    // The original has its content at hand, so a clone is made. It takes the read name as both its
    // name and its original name, points back to the original, and copies Size (7.0).
    Thing* clone = CreateObjectForRead<Thing>(manager, "Copy", original, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original);
    EXPECT_STREQ(clone->ReadName(), "Copy");
    EXPECT_STREQ(clone->OriginalName(), "Copy");
    EXPECT_EQ(clone->InstancedObject(), original);
    EXPECT_EQ(clone->Size().ValueAsDouble(), 7.0);

    // Without content at hand the referenced object itself serves, name unchanged.
    original->SetFlags(FbxObject::kContentLoaded, false);
    EXPECT_EQ(CreateObjectForRead<Thing>(manager, "Other", original, nullptr), original);
    EXPECT_STREQ(original->ReadName(), "Original");
    // A referenced object of another class is passed over.
    FbxObject* plain = FbxObject::MakeInManager(manager, "plain");
    // A plain FbxObject is not a Thing, so it is not used, and a new Thing is made instead.
    Thing* fresh = CreateObjectForRead<Thing>(manager, "Fresh", plain, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(static_cast<FbxObject*>(fresh), plain);
}

TEST_F(ReaderObjectsTest, GenericObjectsAreTrackedInTheirRunTimeClass)
{
    ClassRef made = ResolveObjectClass("Foo", "Bar", manager, FbxObject::ClassId);
    ASSERT_TRUE(templates.AddTemplate(made, PropertyTemplateMap::MakeTemplateObject(manager, made)));
    int objects = manager->ObjectCount();
    FbxObject* generic = CreateGenericObjectForRead(manager, "Thing1", nullptr, made, &templates);
    ASSERT_NE(generic, nullptr);
    // Exactly one object is added, and its runtime class is the class made for "Foo"/"Bar".
    EXPECT_EQ(manager->ObjectCount(), objects + 1);
    EXPECT_EQ(generic->RuntimeClass(), made);
    EXPECT_EQ(CreateGenericObjectForRead(manager, "none", nullptr, ClassRef(), &templates), nullptr);

    // A referenced object of any class is cloned, or used as it is without content.
    Thing* referenced = Thing::MakeInManager(manager, "Ref");
    FbxObject* clone = CreateGenericObjectForRead(manager, "Clone", referenced, made, &templates);
    ASSERT_NE(clone, nullptr);
    // The clone takes the class of the referenced object (Thing), not the class passed in.
    EXPECT_EQ(clone->ClassOf(), Thing::ClassId);
    EXPECT_STREQ(clone->ReadName(), "Clone");
    referenced->SetFlags(FbxObject::kContentLoaded, false);
    EXPECT_EQ(CreateGenericObjectForRead(manager, "Ref2", referenced, made, &templates), referenced);
}

TEST_F(ReaderObjectsTest, TheFirstTemplateOfAClassWins)
{
    FbxObject* first = SizeTemplate(Thing::ClassId, 2.0);
    EXPECT_STREQ(first->ReadName(), "Thing_TemplateObject");
    int objects = manager->ObjectCount();
    // Insert returns the template kept for the class and whether this call stored it.
    auto [kept, inserted] = templates.Insert(Thing::ClassId, first);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(kept, first);
    // The second is not kept, and is destroyed rather than left to nobody.
    EXPECT_FALSE(templates.AddTemplate(Thing::ClassId, SizeTemplate(Thing::ClassId, 3.0)));
    // A null class is refused like a duplicate one. The count check below shows that both refused
    // templates were destroyed.
    EXPECT_FALSE(templates.AddTemplate(ClassRef(), SizeTemplate(Thing::ClassId, 4.0)));
    EXPECT_EQ(templates.Count(), 1);
    EXPECT_EQ(templates.TemplateOf(Thing::ClassId), first);
    EXPECT_EQ(manager->ObjectCount(), objects);
    EXPECT_EQ(PropertyTemplateMap::MakeTemplateObject(manager, ClassRef()), nullptr);

    Thing* thing = Thing::MakeInManager(manager, "thing");
    EXPECT_TRUE(templates.ApplyTo(thing));
    EXPECT_EQ(thing->Size().ValueAsDouble(), 2.0);
    // Templates are looked up by exact class, and none is stored for SmallThing.
    EXPECT_FALSE(templates.ApplyTo(SmallThing::MakeInManager(manager, "small")));
    EXPECT_FALSE(templates.ApplyTo(nullptr));
    templates.DestroyTemplates();
    EXPECT_EQ(templates.Count(), 0);
    // Once the templates are destroyed, ApplyTo has nothing left to apply.
    EXPECT_FALSE(templates.ApplyTo(thing));
}

TEST_F(ReaderObjectsTest, TemplatesGiveValuesFlagsAndMissingProperties)
{
    FbxObject* templateObject = SizeTemplate(Thing::ClassId, 5.0);
    PropertyRef templateRoot = templateObject->RootProperty();
    PropertyRef size = templateObject->LookupProperty("Size", true);
    size.ChangeFlag(PropertyFlags::Animatable, true);
    // The template gains a property its class lacks, with a value, a label, a user-defined flag,
    // bounds and a nested child. All of these are checked on the object below.
    PropertyRef extra = templateRoot.CreateChild(DataTypeOf(StandardDataType::Integer), "Extra",
                                                 "Extra label", false);
    extra.AssignAsInteger(42);
    extra.ChangeFlag(PropertyFlags::UserDefined, true);
    extra.StoreBounds(0.0, 100.0);
    PropertyRef nested = extra.CreateChild(DataTypeOf(StandardDataType::Bool), "Inner", "", false);
    nested.AssignAsBool(true);
    ASSERT_TRUE(templates.AddTemplate(Thing::ClassId, templateObject));

    Thing* plain = Thing::MakeInManager(manager, "plain");
    Thing* own = Thing::MakeInManager(manager, "own");
    own->Size().AssignAsDouble(9.0);
    own->Size().SetFlagInheritance(PropertyFlags::Animatable, 0); // states its own: clear
    ASSERT_TRUE(templates.ApplyTo(plain));
    ASSERT_TRUE(templates.ApplyTo(own));

    EXPECT_EQ(plain->Size().ValueAsDouble(), 5.0);
    // The plain object takes both the value (5.0) and the Animatable flag from the template.
    EXPECT_TRUE(plain->Size().HasFlag(PropertyFlags::Animatable));
    // Values and flags the object states itself stay.
    EXPECT_EQ(own->Size().ValueAsDouble(), 9.0);
    EXPECT_FALSE(own->Size().HasFlag(PropertyFlags::Animatable));

    PropertyRef copied = plain->LookupProperty("Extra", true);
    ASSERT_TRUE(copied.Exists());
    EXPECT_EQ(copied.ValueAsInteger(), 42);
    EXPECT_STREQ(copied.LabelText(false), "Extra label");
    EXPECT_TRUE(copied.HasFlag(PropertyFlags::UserDefined));
    EXPECT_EQ(copied.UpperBound(), 100.0);
    // Nested template properties are copied too, and are reachable by the path "Extra|Inner".
    PropertyRef copiedInner = plain->FindPropertyByPath("Extra|Inner", true);
    ASSERT_TRUE(copiedInner.Exists());
    EXPECT_TRUE(copiedInner.ValueAsBool());
}

TEST_F(ReaderObjectsTest, ClearingLeavesTheTemplatesToTheCaller)
{
    FbxObject* kept = SizeTemplate(Thing::ClassId, 2.0);
    ASSERT_TRUE(templates.AddTemplate(Thing::ClassId, kept));
    // Clear only forgets the entries, unlike DestroyTemplates: the template objects are not
    // destroyed.
    templates.Clear();
    EXPECT_EQ(templates.Count(), 0);
    EXPECT_EQ(templates.TemplateOf(Thing::ClassId), nullptr);
    EXPECT_FALSE(templates.ApplyTo(Thing::MakeInManager(manager, "thing")));
    // The template lives on, and the class takes a template anew.
    EXPECT_EQ(kept->LookupProperty("Size", true).ValueAsDouble(), 2.0);
    EXPECT_TRUE(templates.AddTemplate(Thing::ClassId, SizeTemplate(Thing::ClassId, 3.0)));
    EXPECT_EQ(templates.Count(), 1);
    // The map no longer owns this template, so the test drops it itself. The one added at 470 is
    // destroyed by TearDown.
    kept->DropObject(false);
}

TEST_F(ReaderObjectsTest, CastsAnswerForTheirClassesAndTheirsOnly)
{
    FbxObject* library = FbxLibrary::MakeInManager(manager, "lib");
    FbxObject* document = FbxDocument::MakeInManager(manager, "doc");
    FbxObject* null = FbxNull::MakeInManager(manager, "null");
    FbxObject* camera = FbxCamera::MakeInManager(manager, "camera");
    FbxObject* constraint = FbxConstraint::MakeInManager(manager, "constraint");
    FbxObject* character = FbxCharacter::MakeInManager(manager, "character");
    FbxObject* thing = Thing::MakeInManager(manager, "thing");
    const struct
    {
        FbxObject* object;
        bool library;
        bool attribute;
        bool constraint;
    } kCases[] = {
        {library, true, false, false},    {document, false, false, false},
        {null, false, true, false},       {camera, false, true, false},
        {constraint, false, false, true}, {character, false, false, true},
        {thing, false, false, false},     {nullptr, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.object ? c.object->ReadName() : "null");
        EXPECT_EQ(AsLibrary(c.object), c.library ? c.object : nullptr);
        EXPECT_EQ(AsNodeAttribute(c.object), c.attribute ? c.object : nullptr);
        EXPECT_EQ(AsConstraint(c.object), c.constraint ? c.object : nullptr);
    }
}

TEST_F(ReaderObjectsTest, ScopesGiveBackWhatTheyChanged)
{
    FieldFile file(nullptr, false);
    XRefManager own;
    file.SetXRefManager(&own);
    {
        // The scope installs the manager's XRef manager on the file for its lifetime and puts back
        // the file's own one when it ends.
        XRefManagerScope lent(&file, manager->XRefs());
        EXPECT_EQ(file.XRefManager(), manager->XRefs());
    }
    EXPECT_EQ(file.XRefManager(), &own);
    // A scope with no file is accepted.
    XRefManagerScope none(nullptr, manager->XRefs());

    // Properties added inside a batch are found by name once it closes.
    Thing* thing = Thing::MakeInManager(manager, "thing");
    {
        PropertyIndexBatchScope batch(*thing);
        thing->RootProperty().CreateChild(DataTypeOf(StandardDataType::Integer), "Added", "", false);
    }
    EXPECT_TRUE(thing->LookupProperty("Added", true).Exists());
}

TEST_F(ReaderObjectsTest, TemplateValuesEqualToTheClassLeaveObjectsInheriting)
{
    // The template holds a value of its own, the class's.
    FbxObject* templateObject = PropertyTemplateMap::MakeTemplateObject(manager, Thing::ClassId);
    // State 0 makes the template hold its own value of "Size", the class default of 1.0.
    templateObject->LookupProperty("Size", true).ForceValueInheritState(0);
    ASSERT_EQ(templateObject->LookupProperty("Size", true).ValueSourceState(), 0);
    ASSERT_TRUE(templates.AddTemplate(Thing::ClassId, templateObject));
    Thing* thing = Thing::MakeInManager(manager, "thing");
    ASSERT_TRUE(templates.ApplyTo(thing));
    // The template value (1.0) equals the class value (1.0), so the object keeps inheriting: its
    // state stays 1 and the value is not marked overridden.
    EXPECT_EQ(thing->Size().ValueAsDouble(), 1.0);
    EXPECT_FALSE(thing->Size().IsValueOverridden());
    EXPECT_EQ(thing->Size().ValueSourceState(), 1);
}
