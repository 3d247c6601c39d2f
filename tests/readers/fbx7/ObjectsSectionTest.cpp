/*
 * Reads small binary 7400 files, built with BinaryFbxWriter through the Fbx7ReadTest fixture, and
 * checks what the Objects section turns into. Types named in the definitions are read in the order
 * that OrderObjectTypes gives, and records of unlisted types are skipped. Unknown types get a
 * run-time class named from type and sub type. Most tests look an object up both by id through
 * ObjectById and among the document root's source objects, because the reader can register an
 * object in one place but not the other. References and Documents sections written before Objects
 * decide which document a referencing clone joins.
 */
#include "Fbx7ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimStack.h"
#include "objects/ClassInfo.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

// Turns the reordered type list into plain strings so that EXPECT_EQ can compare it with a literal
// vector and print both on failure.
std::vector<std::string> Names(const ObjectTypeList& types)
{
    std::vector<std::string> names;
    for (const KitString& type : types)
        names.emplace_back(type.ConstChars());
    return names;
}

// An object record of the type with an empty block, named by its id.
void EmptyObject(BinaryFbxWriter& writer, const std::string& type, int64_t id,
                 const std::string& subType = "")
{
    // The record is named "o" plus the id, so the read order can be checked by name later; the
    // empty Properties70 child gives the record a block, which the reader needs before it makes
    // anything.
    BeginObject(writer, type, id, "o" + std::to_string(id), type, subType);
    writer.Begin("Properties70").End();
    writer.End();
}

} // namespace

// Checks the sort alone, with no file: six types move to the front in a fixed order, Folder moves
// to the back, and Constraint and Clip stay between them in their input order.
TEST(ObjectTypeOrderTest, KnownTypesMoveToTheFrontOrTheBack)
{
    ObjectTypeList types;
    for (const char* name : {"Folder", "Video", "Model", "Texture", "Constraint", "NodeAttribute",
                             "Geometry", "Clip", "Deformer"})
        types.emplace_back(name);
    // Sorts in place; the expected list below is the order the reader uses for the Objects
    // section.
    Fbx7ReaderImpl::OrderObjectTypes(types);
    EXPECT_EQ(Names(types),
              (std::vector<std::string>{"NodeAttribute", "Model", "Texture", "Video", "Geometry",
                                        "Deformer", "Constraint", "Clip", "Folder"}));
}

class ObjectsSectionTest : public Fbx7ReadTest
{
};

// The records are written in reverse id order, 6 down to 1, so a result of o1..o6 can only come
// from the type order and not from the order of the records.
TEST_F(ObjectsSectionTest, TypesAreReadInTheirOrderAndOnlyWhenListed)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               // AnimationStack is left out of this list on purpose, so its
                               // record, id 7, must be skipped.
                               kit_test::WriteDefinitions(
                                   writer, {"Video", "Model", "Texture", "NodeAttribute",
                                            "Constraint", "Geometry"});
                               writer.Begin("Objects");
                               EmptyObject(writer, "Constraint", 6, "Aim");
                               EmptyObject(writer, "Geometry", 5, "Mesh");
                               EmptyObject(writer, "Video", 4, "Clip");
                               EmptyObject(writer, "Texture", 3);
                               EmptyObject(writer, "Model", 2, "Null");
                               EmptyObject(writer, "NodeAttribute", 1, "Null");
                               EmptyObject(writer, "AnimationStack", 7);
                               writer.End();
                           }))
        << status.MessageText();
    // The document's members come in the order the records were read.
    std::vector<std::string> read;
    const PropertyRef& root = document->RootProperty();
    for (int i = 0; i < root.SourceObjectCount(); ++i)
        read.emplace_back(root.SourceObjectAt(i)->ReadName());
    // The expected order is NodeAttribute, Model, Texture, Video, Geometry, Constraint, which is
    // the same order OrderObjectTypes gives in the test above.
    EXPECT_EQ(read, (std::vector<std::string>{"o1", "o2", "o3", "o4", "o5", "o6"}));
    // An object whose type the definitions do not list is neither made nor registered by id.
    EXPECT_EQ(ObjectById(7), nullptr);
}

// A type the reader does not know still yields an object: its class is made at run time, and its
// properties are read like any other.
TEST_F(ObjectsSectionTest, UnknownTypesBecomeRunTimeClasses)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               kit_test::WriteDefinitions(writer, {"Foo"});
                               writer.Begin("Objects");
                               // Type "Foo" with sub type "Bar" is what yields the class name
                               // "Foo_Bar" looked up below.
                               BeginObject(writer, "Foo", 9, "Thing", "Foo", "Bar");
                               writer.Begin("Properties70");
                               BeginP(writer, "Size", "double", "Number", "").Double(2.5).End();
                               writer.End();
                               writer.End();
                               writer.End();
                           }))
        << status.MessageText();
    FbxObject* object = ObjectById(9);
    ASSERT_NE(object, nullptr);
    // The class is looked up by name in the manager, so this also checks that the reader
    // registered the run-time class there and did not only use it locally.
    ClassRef foobar = manager->FindClassByName("Foo_Bar");
    ASSERT_FALSE(foobar.IsNull());
    EXPECT_TRUE(object->RuntimeClassIsA(foobar));
    // "Size" is not a property of the new class, so reading 2.5 shows that the record's property
    // was created on the object.
    EXPECT_EQ(object->FindPropertyByPath("Size", true).ValueAsDouble(), 2.5);
    EXPECT_TRUE(document->RootProperty().HasSourceObject(object));
}

TEST_F(ObjectsSectionTest, NamesFollowTheFirstSeparator)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               kit_test::WriteDefinitions(writer, {"Model"});
                               writer.Begin("Objects");
                               // Cube is written through BeginObject; id 2 is written by hand with
                               // the bare name "Plain" and an empty sub type, so it has no
                               // separator at all.
                               BeginObject(writer, "Model", 1, "Cube", "Model", "Mesh");
                               writer.Begin("Properties70").End().End();
                               writer.Begin("Model").Long(2).String("Plain").String("");
                               writer.Begin("Properties70").End().End();
                               // The class part "A" is split off, and the name keeps "B::C" whole,
                               // so only the first separator counts.
                               BeginObject(writer, "Model", 3, "B::C", "A", "");
                               writer.Begin("Properties70").End().End();
                               // A record without a block makes nothing.
                               BeginObject(writer, "Model", 4, "Empty", "Model", "").End();
                               writer.End();
                           }))
        << status.MessageText();
    // Indexed by id - 1. All three are expected to be FbxNode, whatever their class text or sub
    // type ("Mesh", empty, "A").
    const char* expected[] = {"Cube", "Plain", "B::C"};
    for (int id = 1; id <= 3; ++id)
    {
        FbxObject* node = ObjectById(id);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->RuntimeClassIsA(FbxNode::ClassId));
        EXPECT_STREQ(node->ReadName(), expected[id - 1]);
    }
    // A record with no children makes no object, and it does not stop the records after it.
    EXPECT_EQ(ObjectById(4), nullptr);
}

// Documents and References are read before Objects, so a ReferenceTo or Doc field can name
// something that already exists.
TEST_F(ObjectsSectionTest, DocAndReferenceToNameObjectsReadBefore)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               // Reference "ref1" points at object 1, written here with the class
                               // prefix as "Model::Source".
                               writer.Begin("References");
                               writer.Begin("Reference").String("ref1").String("Internal");
                               writer.Begin("Object").Long(1).String("Model::Source").End();
                               writer.End();
                               writer.End();
                               // Document 100 is the scene itself, with root node 0; document 50
                               // is a second, plain document that objects can be placed into.
                               writer.Begin("Documents").Begin("Count").Int(2).End();
                               writer.Begin("Document").Long(100).String("Main").String("Scene");
                               writer.Begin("RootNode").Long(0).End().End();
                               writer.Begin("Document").Long(50).String("Sub").String(
                                   "FbxDocument");
                               writer.Begin("Properties70").End().End();
                               writer.End();
                               kit_test::WriteDefinitions(writer, {"Model"});
                               writer.Begin("Objects");
                               EmptyObject(writer, "Model", 1);
                               // Object 2 refers to ref1 and asks to live in document 50.
                               BeginObject(writer, "Model", 2, "Copy", "Model", "")
                                   .String("ReferenceTo")
                                   .String("ref1")
                                   .String("Doc")
                                   .Long(50);
                               writer.Begin("Properties70").End().End();
                               // Object 3 refers to a reference that was never declared, and its
                               // Doc field names id 1, which is a model and not a document.
                               BeginObject(writer, "Model", 3, "Lost", "Model", "")
                                   .String("ReferenceTo")
                                   .String("nothing")
                                   .String("Doc")
                                   .Long(1);
                               writer.Begin("Properties70").End().End();
                               writer.End();
                           }))
        << status.MessageText();
    FbxObject* subDocument = ObjectById(50);
    FbxObject* copy = ObjectById(2);
    FbxObject* lost = ObjectById(3);
    ASSERT_NE(subDocument, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(lost, nullptr);
    // The referenced node lives in this file: its clone reads through to it.
    EXPECT_STREQ(copy->ReadName(), "Copy");
    // The Doc field moves the clone into document 50 and out of the main document; both checks are
    // needed to show it was moved rather than added twice.
    EXPECT_TRUE(subDocument->RootProperty().HasSourceObject(copy));
    EXPECT_FALSE(document->RootProperty().HasSourceObject(copy));
    // An unknown reference makes a plain node, and a "Doc" that is no document changes nothing.
    EXPECT_TRUE(document->RootProperty().HasSourceObject(lost));
}

TEST_F(ObjectsSectionTest, EachRowMakesItsClassAndRegistersAsItSays)
{
    // One row per object record: what to write, which class should come out, and where the object
    // should be registered.
    struct Case
    {
        const char* type;
        const char* subType;
        const char* className; // null: nothing is made
        // Whether the object is among the document root's source objects.
        bool inDocument;
        // Whether ObjectById finds the object by its id.
        bool inMaps;
    };
    // Read into a document that is not a scene.
    const Case cases[] = {
        {"GenericNode", "", "FbxGenericNode", true, true},
        {"Implementation", "", "FbxImplementation", true, true},
        {"ObjectMetaData", "", "FbxObjectMetaData", true, true},
        {"ProceduralTexture", "", "FbxProceduralTexture", true, true},
        {"Collection", "SelectionSet", "FbxSelectionSet", true, true},
        {"Collection", "", "FbxCollection", true, true},
        {"BindingTable", "", "FbxBindingTable", true, true},
        {"Geometry", "Nurb", "FbxNurbs", true, true},
        {"Geometry", "Odd", "Geometry_Odd", true, true},
        {"Constraint", "Character", "FbxCharacter", false, true},
        {"Constraint", "Aim", "Constraint_Aim", true, true},
        {"SceneInfo", "UserData", nullptr, false, false},
        // Scene-only rows: nothing at all, or a generic object of the resolved class.
        {"Deformer", "Skin", nullptr, false, false},
        {"Pose", "BindPose", nullptr, false, false},
        {"Container", "", "FbxContainer", true, true},
        {"ControlSetPlug", "ControlSetPlug", "FbxControlSetPlug", true, true},
    };
    std::vector<std::string> types;
    for (const Case& c : cases)
        types.emplace_back(c.type);
    // All types go into the definitions, so no row is skipped for being unlisted; ids run from 100
    // in row order, and the check loop repeats that count.
    ASSERT_TRUE(ReadBinary(7400,
                           [&](BinaryFbxWriter& writer)
                           {
                               kit_test::WriteDefinitions(writer, types);
                               writer.Begin("Objects");
                               int64_t id = 100;
                               for (const Case& c : cases)
                               {
                                   BeginObject(writer, c.type, id, "o" + std::to_string(id),
                                               c.type, c.subType);
                                   ++id;
                                   // Each record gets a Version child and a user "Note" property
                                   // holding its type, so the check can tell which record a made
                                   // object came from.
                                   writer.Begin("Version").Int(100).End();
                                   writer.Begin("Properties70");
                                   BeginP(writer, "Note", "KString", "", "U").String(c.type).End();
                                   writer.End();
                                   writer.End();
                               }
                               writer.End();
                           }))
        << status.MessageText();
    const PropertyRef& members = document->RootProperty();
    int64_t id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + "/" + c.subType);
        std::string name = "o" + std::to_string(id);
        // The id counter must advance on every row, including rows that `continue` early, so that
        // it stays in step with the ids written above.
        FbxObject* inMaps = ObjectById(id++);
        FbxObject* made = nullptr;
        for (int i = 0; i < members.SourceObjectCount(); ++i)
            if (members.SourceObjectAt(i)->ReadName() == name)
                made = members.SourceObjectAt(i);
        // Objects kept out of the document, such as the Character constraint, are found only
        // through the id map; the fallback lets their class still be checked.
        made = made ? made : inMaps;
        EXPECT_EQ(inMaps != nullptr, c.inMaps);
        // Membership is checked on whichever object was found, so a row with inDocument false
        // passes when the object exists only in the maps.
        EXPECT_EQ(made && members.HasSourceObject(made), c.inDocument);
        // Rows with no class name must make nothing, neither in the document nor in the maps.
        if (!c.className)
        {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        if (!made)
        {
            ADD_FAILURE() << "nothing made";
            continue;
        }
        ClassRef expected = manager->FindClassByName(c.className);
        ASSERT_FALSE(expected.IsNull());
        EXPECT_TRUE(made->RuntimeClassIsA(expected));
        // The Note value equals the row's type only if this object was read from that row's
        // record, so the check catches objects matched to the wrong row.
        EXPECT_STREQ(made->FindPropertyByPath("Note", true).ValueAsString().ConstChars(), c.type);
    }
}
