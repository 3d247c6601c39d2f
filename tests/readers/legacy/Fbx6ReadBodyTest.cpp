// The main read of a 6.x file: the document's name, references, the object types that
// "Definitions" lists and that alone are read, objects made for records that refer to other
// objects, run-time classes for unknown types, and the failures that stay failures.
#include "Fbx6ReadFixture.h"

#include "fileio/ReadObjectCreation.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ProgressReport.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSurfacePhong.h"
#include "objects/DataTypeRegistry.h"
#include "objects/EventEmitter.h"
#include "objects/ImportEvents.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"

#include <set>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// Notes each referenced-document event as "document | type | path | url".
class ReferenceJournal : public EventListener
{
public:
    // Keeps a reference to the caller's vector, which must outlive the listener.
    explicit ReferenceJournal(std::vector<std::string>& journal) : journal_(journal) {}
    // Only referenced-document events are dispatched to this listener, which is what makes the
    // static_cast in HandleEvent valid.
    int32_t HandledEventType() const override { return FbxEventReferencedDocument::StaticTypeId(); }
    void HandleEvent(const KitEvent& event) override
    {
        const auto& referenced = static_cast<const FbxEventReferencedDocument&>(event);
        journal_.push_back(std::string(referenced.DocumentName().ConstChars()) + " | " +
                           referenced.ObjectType().ConstChars() + " | " +
                           referenced.ParentPath().ConstChars() + " | " +
                           referenced.Url().ConstChars());
    }

private:
    std::vector<std::string>& journal_;
};

// "ObjectMetaData::<name>" records with a property block holding "Size".
template <class Writer> void WriteMetaData(Writer& writer, const char* type, const char* name)
{
    // The record is named type and name joined by "::", so a call with "Constraint" and "Rig" is
    // found as "Constraint::Rig".
    BeginObject(writer, type, name);
    writer.Begin("Properties60");
    // The tests that check "Size" on a read object expect this 2.
    BeginProperty(writer, "Size", "double", nullptr, "U").Double(2).End();
    writer.End();
    // Closes the property block, then the object record.
    writer.End();
}

} // namespace

using Fbx6ReadBodyTest = Fbx6ReadTest;
// Runs every TEST_P of this suite once per encoding.
FBX6_ENCODINGS(Fbx6ReadBodyTest);

// A type absent from "Definitions" is skipped even though its records are present. Listing
// "ObjectMetaData" twice reads the "Meta" record once. Listing "Character" is what admits the
// "Constraint" record, which is read as a constraint.
TEST_P(Fbx6ReadBodyTest, OnlyTheTypesDefinitionsListAreRead)
{
    auto objects = [](auto& w)
    {
        w.Begin("Objects");
        WriteMetaData(w, "ObjectMetaData", "Meta");
        WriteMetaData(w, "Constraint", "Rig");
        w.End();
    };
    const struct
    {
        std::vector<std::string> types;
        bool meta;
        bool rig;
    } kCases[] = {
        {{}, false, false},
        {{"ObjectMetaData", "ObjectMetaData"}, true, false},
        {{"Character"}, false, true},
    };
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.types.size());
        // A fresh scene per case keeps objects from an earlier case out of the lookups and the
        // count.
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, expected.types);
                objects(w);
            }))
            << status.MessageText();
        EXPECT_EQ(ObjectNamed("ObjectMetaData::Meta") != nullptr, expected.meta);
        EXPECT_EQ(ObjectNamed("Constraint::Rig") != nullptr, expected.rig);
        // A type listed twice is read once: one object, not two.
        EXPECT_EQ(scene->CountMembersOf(FbxObjectMetaData::ClassId), expected.meta ? 1 : 0);
        if (FbxObject* rig = ObjectNamed("Constraint::Rig"))
        {
            EXPECT_TRUE(rig->ClassOf().IsA(FbxConstraint::ClassId));
        }
    }
}

// Two metadata objects plus the global settings make three objects in "Objects", and the report is
// expected to reach 3.0 of its range of 100.
TEST_P(Fbx6ReadBodyTest, ProgressCountsTheObjectsReadInsideObjects)
{
    // Global settings pre-read on opening are no step; each object of "Objects" is one.
    std::string bytes = File(
        [](auto& w)
        {
            WriteDefinitions(w, {"ObjectMetaData", "GlobalSettings"});
            w.Begin("Objects");
            WriteMetaData(w, "ObjectMetaData", "One");
            WriteMetaData(w, "ObjectMetaData", "Two");
            w.Begin("GlobalSettings").Begin("Version").Int(1000).End().End();
            w.End();
        });
    ProgressReport progress;
    progress.SetRange(100.0f);
    ASSERT_TRUE(Open(bytes, 3));
    reader->AttachProgress(&progress);
    ASSERT_TRUE(reader->LoadReadOptions(true));
    // Loading the read options does not advance the report.
    EXPECT_EQ(progress.PercentUnlocked(), 0.0f);
    ASSERT_TRUE(reader->ReadInto(scene));
    EXPECT_EQ(progress.PercentUnlocked(), 3.0f);
}

// The name in "Document" becomes both the document's name and its original name.
TEST_P(Fbx6ReadBodyTest, TheDocumentTakesItsNameFromTheFile)
{
    ASSERT_TRUE(
        ReadFile([](auto& w) { w.Begin("Document").Begin("Name").String("Level 1").End().End(); }));
    EXPECT_STREQ(scene->ReadName(), "Level 1");
    EXPECT_STREQ(scene->OriginalName(), "Level 1");
}

// Geometry records with subtype "S" share one class, registered as "Geometry_S" and derived from
// the geometry class. The "Gadget" record, with no subtype, gets "Gadget_". An unknown type also
// takes the properties of its block.
TEST_P(Fbx6ReadBodyTest, UnknownTypesGetOneRunTimeClass)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Geometry", "Gadget"});
            w.Begin("Objects");
            // Records without children are not read.
            BeginObject(w, "Geometry", "Empty", "S").End();
            for (const char* name : {"First", "Second"})
                BeginObject(w, "Geometry", name, "S").Begin("Version").Int(100).End().End();
            WriteMetaData(w, "Gadget", "Thing");
            w.End();
        }));
    ClassRef geometry = manager->FindClassByName("Geometry_S");
    ASSERT_FALSE(geometry.IsNull());
    EXPECT_TRUE(geometry.IsA(FbxGeometry::ClassId));
    for (const char* name : {"Geometry::First", "Geometry::Second"})
    {
        FbxObject* object = ObjectNamed(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->RuntimeClass(), geometry);
    }
    EXPECT_EQ(ObjectNamed("Geometry::Empty"), nullptr);
    FbxObject* gadget = ObjectNamed("Gadget::Thing");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->RuntimeClass(), manager->FindClassByName("Gadget_"));
    EXPECT_EQ(gadget->FindPropertyByPath("Size", true).ValueAsDouble(), 2.0);
}

// The "FilePathUrl" record raises one referenced-document event, built from its nested documents
// and its object type. The internal reference "Here" names an object of this file. The external
// one, "Elsewhere", names a document that no loaded document holds.
TEST_P(Fbx6ReadBodyTest, RecordsReferringToObjectsStartFromThem)
{
    std::vector<std::string> events;
    document->Emitter().AddListener(KitNew<ReferenceJournal>(events));
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            w.Begin("References");
            w.Begin("FilePathUrl").String("file:///library.fbx");
            w.Begin("ObjectType").String("Model").End();
            w.Begin("Document").String("Outer").Begin("Document").String("Inner").End().End();
            w.End();
            w.Begin("Reference").String("Here").String("Internal");
            w.Begin("Object").String("ObjectMetaData::Original").End();
            w.End();
            w.Begin("Reference").String("Elsewhere").String("External");
            w.Begin("Object").String("Model::Far").End();
            w.Begin("Document").String("Library").End();
            w.End();
            w.End();
            WriteDefinitions(w, {"ObjectMetaData"});
            w.Begin("Objects");
            WriteMetaData(w, "ObjectMetaData", "Original");
            // The record's third and fourth strings mark it as an instance of the reference
            // "Here", so it starts from "Original": a distinct object whose instanced object is
            // "Original", named "Copy", and holding the inherited "Size" of 2 although its own
            // record writes no block.
            w.Begin("ObjectMetaData")
                .String("ObjectMetaData::Copy")
                .String("")
                .String("ReferenceTo")
                .String("Here");
            w.Begin("Version").Int(100).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    EXPECT_EQ(events, std::vector<std::string>{"Inner | Model | Outer | file:///library.fbx"});
    // No loaded document holds the external object: said, and the read goes on.
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "Unresolved external references");

    FbxObject* original = ObjectNamed("ObjectMetaData::Original");
    FbxObject* copy = ObjectNamed("ObjectMetaData::Copy");
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->InstancedObject(), original);
    EXPECT_STREQ(copy->ReadName(), "Copy");
    EXPECT_EQ(copy->FindPropertyByPath("Size", true).ValueAsDouble(), 2.0);
}

// Not parameterised: the binary writer is driven by hand so that a record offset can be patched
// after the file is built.
TEST_F(Fbx6ReadBodyTest, ACorruptObjectFailsTheReadUnlessTheCheckIsRelaxed)
{
    // The "Version" record of "Broken" claims to end past its parent.
    BinaryFbxWriter::Options options;
    options.version = 6100;
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(6100).Identity(kFileId, kCreationTime);
    WriteDefinitions(writer, {"ObjectMetaData"});
    writer.Begin("Objects");
    BeginObject(writer, "ObjectMetaData", "Broken");
    writer.Begin("Version").Int(100).End();
    // Kept so that the "Version" record's offset can be found once the file is built.
    int version = writer.LastHandle();
    writer.End();
    WriteMetaData(writer, "ObjectMetaData", "Fine");
    // WriteMetaData opens three records (object, block, "Size"), so stepping back two handles from
    // the last one gives the "Fine" object record.
    int fine = writer.LastHandle() - 2;
    writer.End();
    std::string bytes = writer.Finish();
    // Sets the word at the start of the "Version" record to one byte past the start of "Fine", so
    // that record claims to run into the next object.
    writer.PatchWord(bytes, writer.RecordOffset(version), writer.RecordOffset(fine) + 1);
    // In both modes the status is InvalidFile and "Fine" is still made; only the return value of
    // Read differs, true when the check is relaxed.
    for (bool relaxed : {false, true})
    {
        SCOPED_TRACE(relaxed);
        status.Reset();
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
        EXPECT_EQ(Read(bytes), relaxed);
        EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
        EXPECT_NE(ObjectNamed("ObjectMetaData::Fine"), nullptr);
    }
}

// Each event type keeps one id across calls, and the three import event types are told apart by
// it; an event made from the type reports the same id.
TEST(Fbx6ImportEvents, EventTypesKeepTheirIds)
{
    const int32_t pre = FbxEventPreImport::StaticTypeId();
    EXPECT_EQ(FbxEventPreImport::StaticTypeId(), pre);
    EXPECT_NE(FbxEventPostImport::StaticTypeId(), pre);
    EXPECT_NE(FbxEventReferencedDocument::StaticTypeId(), pre);
    EXPECT_EQ(FbxEventPreImport(nullptr).TypeId(), pre);
}

// The "Model::" prefix is removed only from the listed producer camera names, with an exact,
// case-sensitive match: a lower-case "model::", a trailing space or an ordinary model keeps its
// name unchanged, and an empty name stays empty.
TEST(Fbx6ReaderServices, ProducerCamerasLoseTheirModelPrefix)
{
    const struct
    {
        const char* name;
        const char* shortName;
    } kCases[] = {
        {"Model::Producer Top", "Producer Top"},
        {"Model::Producer Perspective", "Producer Perspective"},
        {"Model::Camera Switcher", "Camera Switcher"},
        {"Producer Top", "Producer Top"},
        {"model::Producer Top", "model::Producer Top"},
        {"Model::Producer Top ", "Model::Producer Top "},
        {"Model::Cube", "Model::Cube"},
        {"", ""},
    };
    for (const auto& expected : kCases)
        EXPECT_STREQ(Fbx6Reader::ProducerCameraShortName(expected.name).ConstChars(),
                     expected.shortName)
            << expected.name;
}

// Both references resolve against "Library". "NearLoaded" is a new object, instanced from "Loaded"
// and named after its own record. "NearUnloaded" is the unloaded library object itself, and the
// read leaves that object's name as "Unloaded".
TEST_P(Fbx6ReadBodyTest, ExternalReferencesReuseTheObjectUnlessItsContentIsAtHand)
{
    // "Library" holds two objects; only one of them has its content at hand.
    FbxDocument* library = FbxDocument::MakeInManager(manager, "Library");
    FbxObjectMetaData* loaded = FbxObjectMetaData::MakeInContainer(library, "Loaded");
    FbxObjectMetaData* unloaded = FbxObjectMetaData::MakeInContainer(library, "Unloaded");
    // Clearing this flag is the only difference between the two library objects.
    unloaded->SetFlags(FbxObject::kContentLoaded, false);
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            w.Begin("References");
            for (const char* name : {"Loaded", "Unloaded"})
            {
                w.Begin("Reference").String(name).String("External");
                w.Begin("Object").String(std::string("ObjectMetaData::") + name).End();
                w.Begin("Document").String("Library").End();
                w.End();
            }
            w.End();
            WriteDefinitions(w, {"ObjectMetaData"});
            w.Begin("Objects");
            for (const char* name : {"Loaded", "Unloaded"})
            {
                w.Begin("ObjectMetaData")
                    .String(std::string("ObjectMetaData::Near") + name)
                    .String("")
                    .String("ReferenceTo")
                    .String(name);
                w.Begin("Version").Int(100).End();
                w.End();
            }
            w.End();
        }))
        << status.MessageText();
    EXPECT_EQ(status.Code(), KitStatus::Success) << "both references resolve";
    FbxObject* clone = ObjectNamed("ObjectMetaData::NearLoaded");
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, loaded);
    EXPECT_EQ(clone->InstancedObject(), loaded);
    EXPECT_STREQ(clone->ReadName(), "NearLoaded");
    EXPECT_EQ(ObjectNamed("ObjectMetaData::NearUnloaded"), unloaded);
    EXPECT_STREQ(unloaded->ReadName(), "Unloaded");
}

// Each "PropertyTemplate" is keyed by its class name, and an object made for reading takes only
// the template of its own class: the Phong surface gets 0.25 and the Lambert 0.75, never the
// other's value.
TEST_P(Fbx6ReadBodyTest, TemplatesApplyToTheirExactClassOnly)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            w.Begin("Definitions");
            w.Begin("ObjectType").String("Material");
            for (const char* className : {"FbxSurfacePhong", "FbxSurfaceLambert"})
            {
                w.Begin("PropertyTemplate").String(className);
                w.Begin("Properties60");
                BeginProperty(w, "EmissiveFactor", "double", nullptr, "")
                    .Double(std::string(className) == "FbxSurfacePhong" ? 0.25 : 0.75)
                    .End();
                w.End();
                w.End();
            }
            w.End();
            w.End();
        }))
        << status.MessageText();
    // CreateObjectForRead applies the templates the reader collected; both objects are made after
    // the read, from the manager.
    auto* phong = CreateObjectForRead<FbxSurfacePhong>(manager, "P", nullptr, &reader->Templates());
    auto* lambert =
        CreateObjectForRead<FbxSurfaceLambert>(manager, "L", nullptr, &reader->Templates());
    ASSERT_TRUE(phong && lambert);
    EXPECT_EQ(phong->FindPropertyByPath("EmissiveFactor", true).ValueAsDouble(), 0.25);
    EXPECT_EQ(lambert->FindPropertyByPath("EmissiveFactor", true).ValueAsDouble(), 0.75);
}

// Numbers printed with decimal commas are met in ASCII files only: the file is written as text.
using Fbx6DecimalCommaTest = Fbx6ReadTest;
// Only the ASCII encoding is instantiated, and each run is named after it.
INSTANTIATE_TEST_SUITE_P(Ascii, Fbx6DecimalCommaTest, ::testing::Values(Encoding::Ascii),
                         [](const auto& info) { return EncodingName(info.param); });

namespace
{

// One record of a lamp's property block, its values written as they stand.
struct LampRecord
{
    const char* name;
    const char* type;
    // Null in a "Properties60" block.
    const char* label;
    // Flag letters as the tests pass them, for example "A+" or "U".
    const char* flags;
    // Written raw as tokens, so a value such as "0,8" reaches the file exactly as given.
    std::vector<std::string> values;
};

// A 6.1 ASCII file with one lamp whose block holds the record.
std::string LampFile(const LampRecord& record)
{
    AsciiFbxWriter w("6.1.0");
    w.HeaderExtension(6100);
    WriteDefinitions(w, {"Model"});
    w.Begin("Objects");
    BeginObject(w, "Model", "Lamp", "Light");
    w.Begin("Version").Int(232).End();
    // A non-null label selects the labelled "Properties70" block, and a null one selects
    // "Properties60".
    w.Begin(record.label ? "Properties70" : "Properties60");
    BeginProperty(w, record.name, record.type, record.label, record.flags);
    for (const std::string& value : record.values)
        w.Token(value);
    w.End();
    w.End();
    w.End();
    w.End();
    return w.Text();
}

} // namespace

// A refused record holds more numbers than its type once each comma-written number is read as two,
// with the extras pairing up as split numbers. The read then fails with InvalidFile and a message
// naming the property. Surplus that does not pair up that way, or four numbers for a type that
// holds four, is read.
TEST_P(Fbx6DecimalCommaTest, NumbersSplitByDecimalCommasRefuseTheFile)
{
    const struct
    {
        LampRecord record;
        bool refused;
    } kCases[] = {
        {{"Lcl Translation",
          "Lcl Translation",
          nullptr,
          "A+",
          {"-1,95948377523791e-008", "0", "0"}},
         true},
        {{"Color", "Color", nullptr, "A", {"0,8", "0,8", "0,8"}}, true},
        {{"Color", "ColorRGB", "Color", "A", {"0,8", "0,8", "0,8"}}, true},
        // A user number's bounds are numbers it holds as well.
        {{"Weight", "double", nullptr, "U", {"0,5", "0", "1"}}, true},
        {{"Lcl Translation",
          "Lcl Translation",
          nullptr,
          "A+",
          {"-1.95948377523791e-008", "0", "0"}},
         false},
        {{"Weight", "double", nullptr, "U", {"0.5", "0", "1"}}, false},
        // More numbers than the type, but not as decimal commas split them: read as before.
        {{"Lcl Translation", "Lcl Translation", nullptr, "A+", {"1.5", "2", "3", "4"}}, false},
        // The record's own type counts, not the property's: four numbers of a colour with alpha.
        {{"ShadowColor", "ColorRGBA", nullptr, "", {"0", "0", "0", "1"}}, false},
        {{"ShadowColor", "Vector", "ColorAndAlpha", "", {"0", "0", "0", "1"}}, false},
    };
    for (const auto& c : kCases)
    {
        // The type and the first value tell apart cases that share a property name.
        SCOPED_TRACE(std::string(c.record.type) + " " + c.record.values.front());
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
        status.Reset();
        // Read must return true exactly when the record is not refused.
        EXPECT_EQ(Read(LampFile(c.record)), !c.refused) << status.MessageText();
        if (c.refused)
        {
            EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
            EXPECT_EQ(std::string(status.MessageText()),
                      "Numbers written with decimal commas are unreadable (property \"" +
                          std::string(c.record.name) + "\")");
        }
    }
}

// Each type name is written with exactly the count of integers its records hold, and none may be
// refused. The table must also name every registered type exactly once.
TEST_P(Fbx6DecimalCommaTest, EveryTypeNameHoldsItsOwnCountOfNumbers)
{
    // Every type name a block accepts (the registered names, then those of older files), by
    // the count of values its records hold.
    const struct
    {
        size_t count;
        std::vector<std::string> types;
    } kNamesByCount[] = {
        {0,
         {"Reference", "Action", "event", "Compound", "object", "ReferenceProperty",
          "LayerElementUndefined", "LayerElementMaterial", "LayerElementTexture",
          "LayerElementUserData"}},
        {1,
         {"Byte", "UByte", "Short", "UShort", "UInteger", "LongLong", "ULongLong", "Bool",
          "Integer", "Enum", "stringlist", "Presets", "Alias", "Camera Index",
          "LayerElementPolygonGroup", "LayerElementSmoothing", "LayerElementHole",
          "LayerElementVisibility", "Visibility Inheritance"}},
        {1,
         {"HalfFloat", "Float", "Number", "Real", "EmissiveFactor", "AmbientFactor",
          "DiffuseFactor", "Bump", "TransparencyFactor", "SpecularFactor", "Shininess",
          "ReflectionFactor", "Unknown Factor", "LayerElementCrease", "Intensity", "Cone angle",
          "Fog", "Shape"}},
        {1,
         {"FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY", "Roll",
          "TimeWarp", "Visibility", "Occlusion", "Weight", "IK Reach Translation",
          "IK Reach Rotation"}},
        {1,
         {"Time", "KString", "charptr", "Blob", "DateTime", "Url", "XRefUrl", "Statistics", "Units",
          "Warning", "Web", "TextLine"}},
        {1, {"bool", "int", "KTime", "enum", "double", "float"}},
        {2, {"Vector2", "Distance", "LayerElementUV", "Vector2D"}},
        {3,
         {"Vector", "TimeCode", "Translation", "Rotation", "Scaling", "Lcl Translation",
          "Lcl Rotation", "Lcl Scaling", "Translation UV", "Scaling UV", "TextureRotation", "HSB",
          "Orientation", "Look at", "KTimeCode", "Vector3D"}},
        {3,
         {"Color", "Emissive", "Ambient", "Diffuse", "NormalMap", "Transparent", "Specular",
          "Reflection", "Displacement", "VectorDisplacement", "Unknown texture", "ColorRGB"}},
        {4,
         {"Vector4", "ColorAndAlpha", "Quaternion", "Lcl Quaternion", "LayerElementNormal",
          "LayerElementBinormal", "LayerElementTangent", "LayerElementVertexColor", "ColorRGBA",
          "Vector4D"}},
        {16,
         {"Matrix", "Matrix Transformation", "Matrix Translation", "Matrix Rotation",
          "Matrix Scaling", "matrix4x4"}},
    };
    // A user-defined record (a number with or without its bounds, a vector or colour with
    // them, an enum with its labels) and a labelled one (its label or its type name).
    struct Record
    {
        std::string type;
        size_t count;
        const char* flags;
        const char* label;
    };
    std::vector<Record> records = {
        {"double", 3, "U", nullptr},         {"Number", 1, "U", nullptr},
        {"Vector", 5, "U", nullptr},         {"ColorRGBA", 6, "U", nullptr},
        {"enum", 2, "U", nullptr},           {"ColorRGB", 3, "A", "Color"},
        {"Vector", 4, "A", "ColorAndAlpha"}, {"Vector4D", 4, "A", ""},
    };
    std::set<std::string> listed;
    for (const auto& group : kNamesByCount)
    {
        for (const std::string& type : group.types)
        {
            // Every name listed must be known to the registry, and each may appear only once in
            // the table.
            EXPECT_FALSE(DataTypeRegistry::FindByName(type.c_str()).IsNull()) << type;
            EXPECT_TRUE(listed.insert(type).second) << type;
            records.push_back({type, group.count, "", nullptr});
        }
    }
    // Each standard data type's name must appear in the table, so a new standard type needs an
    // entry here.
    for (int32_t i = 0; i < int32_t(StandardDataType::Count); ++i)
    {
        const char* name = DataTypeOf(StandardDataType(i)).Name();
        EXPECT_EQ(listed.count(name), 1u) << name;
    }

    // Every value is an integer, so that any surplus would pair up as decimal commas split
    // numbers; each record goes to the lamp's three-number "ShadowColor".
    for (const Record& record : records)
    {
        SCOPED_TRACE(record.type + " " + record.flags + " " + std::to_string(record.count));
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
        status.Reset();
        std::vector<std::string> values;
        for (size_t i = 0; i < record.count; ++i)
            values.push_back(i % 2 ? "5" : "1");
        EXPECT_TRUE(Read(
            LampFile({"ShadowColor", record.type.c_str(), record.label, record.flags, values})))
            << status.MessageText();
        EXPECT_EQ(status.Code(), KitStatus::Success) << status.MessageText();
    }
}

// "ShadowColor" holds three numbers, so a "ColorRGBA" record of 1, 0, 0, 1 gives it 1, 0, 0 and
// drops the alpha without failing.
TEST_P(Fbx6DecimalCommaTest, AColourWithAlphaGivesAColourItsFirstThreeNumbers)
{
    ASSERT_TRUE(Read(LampFile({"ShadowColor", "ColorRGBA", nullptr, "", {"1", "0", "0", "1"}})))
        << status.MessageText();
    FbxNode* lamp = scene->FindNodeNamed("Lamp");
    // The lamp node is found by name and must carry a light attribute before its shadow colour can
    // be read.
    ASSERT_TRUE(lamp && lamp->LightAttribute());
    const double3 shadow = lamp->LightAttribute()->shadowColor.ValueAsDouble3();
    EXPECT_EQ(std::vector<double>(shadow.v, shadow.v + 3), (std::vector<double>{1, 0, 0}));
}
