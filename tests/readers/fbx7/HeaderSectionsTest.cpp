/*
 * Tests how a 7.x reader handles the header-side sections of a file: scene information in the
 * header extension, property templates in the definitions, and external references. Each test
 * builds the bytes with the binary writer and opens them through the fixture's fresh reader. It
 * then either loads the read options or reads into the document, and checks the header info, the
 * document's info object, the reader state's templates or the status. Two tests use very large
 * counts, so a lookup or join that rescans earlier entries would make them slow.
 */
#include "Fbx7ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

#include <string>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

class HeaderSectionsTest : public Fbx7ReadTest
{
};

// A header extension holding a "SceneInfo" block written by `fill`, then an empty section.
template <class Fill> std::string WithSceneInfo(Fill fill)
{
    BinaryFbxWriter file;
    file.Begin("FBXHeaderExtension");
    file.Begin("FBXHeaderVersion").Int(1003).End();
    file.Begin("FBXVersion").Int(7400).End();
    file.Begin("SceneInfo").String("GlobalInfo", "SceneInfo").String("UserData");
    // The fill writes its records after SceneInfo's values, so they become children of SceneInfo;
    // the two Ends below close SceneInfo first and then the header extension.
    fill(file);
    file.End();
    file.End();
    file.MarkSectionStart();
    file.Identity(kit_test::kFileId, kit_test::kCreationTime);
    return file.Finish();
}

} // namespace

TEST_F(HeaderSectionsTest, SceneInformationOfTheHeaderGoesToTheDocument)
{
    std::string bytes = WithSceneInfo(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Type").String("userdata").End();
            writer.Begin("Version").Int(100).End();
            writer.Begin("Thumbnail");
            writer.Begin("Format").Int(0).End();
            writer.Begin("Size").Int(64).End();
            writer.Begin("ImageEncoding").Int(0).End();
            writer.Begin("ImageData").Raw("abc").End();
            writer.End();
            writer.Begin("MetaData");
            writer.Begin("Title").String("The title").End();
            writer.Begin("Author").String("Someone").End();
            writer.End();
            writer.Begin("Properties70");
            BeginP(writer, "Extra", "KString", "", "U").String("x").End();
            writer.End();
        });
    ASSERT_TRUE(Open(bytes)) << status.MessageText();
    // The header scene info is available after LoadReadOptions and before ReadInto, so it can be
    // checked ahead of the body.
    ASSERT_TRUE(reader->LoadReadOptions(true));
    FbxDocumentInfo* header = reader->HeaderSceneInfo();
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->title.ConstChars(), "The title");
    ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
    FbxDocumentInfo* info = document->InfoObject();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->title.ConstChars(), "The title");
    EXPECT_STREQ(info->author.ConstChars(), "Someone");
    // Subject is never written, so it comes back as an empty string.
    EXPECT_STREQ(info->subject.ConstChars(), "");
    // The "Extra" property from the SceneInfo's Properties70 block ends up on the document's info
    // object, where it is found by path.
    EXPECT_STREQ(info->FindPropertyByPath("Extra", true).ValueAsString().ConstChars(), "x");
    auto* thumbnail = static_cast<FbxThumbnail*>(info->ThumbnailObject());
    ASSERT_NE(thumbnail, nullptr);
    // The byte count follows Size and Format, not the written data: 64 × 64 × 3 = 12288 bytes,
    // although ImageData holds only "abc". Only the first four bytes are compared, and the fourth
    // is expected to be zero.
    ASSERT_EQ(thumbnail->ImageByteCount(), 64u * 64u * 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumbnail->ImageBytes()), 4),
              std::string("abc\0", 4));
}

// A Type other than the user-data one yields no header scene info, yet LoadReadOptions still
// returns true.
TEST_F(HeaderSectionsTest, OtherSceneInformationIsNone)
{
    ASSERT_TRUE(Open(WithSceneInfo([](BinaryFbxWriter& writer)
                                   { writer.Begin("Type").String("Other").End(); })));
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(reader->HeaderSceneInfo(), nullptr);
}

// The second argument to Open marks the reader as a version probe. LoadReadOptions then succeeds
// without producing header scene info, even for a user-data block that has a title.
TEST_F(HeaderSectionsTest, AVersionProbeLeavesTheSceneInformationUnread)
{
    ASSERT_TRUE(Open(WithSceneInfo(
                         [](BinaryFbxWriter& writer)
                         {
                             writer.Begin("Type").String("UserData").End();
                             writer.Begin("MetaData");
                             writer.Begin("Title").String("The title").End();
                             writer.End();
                         }),
                     true));
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(reader->HeaderSceneInfo(), nullptr);
}

TEST_F(HeaderSectionsTest, TemplatesGoToTheirExactClass)
{
    ASSERT_TRUE(ReadBinary(
        7400,
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Definitions");
            writer.Begin("ObjectType").String("Model");
            writer.Begin("PropertyTemplate").String("FbxNode");
            writer.Begin("Properties70");
            BeginP(writer, "Visibility", "Visibility", "", "").Double(0).End();
            // The int property's three values are the value, a lower bound and an upper bound. The
            // test checks the value 7 and the upper bound 10.
            BeginP(writer, "Custom", "int", "Integer", "U").Int(7).Int(0).Int(10).End();
            writer.End();
            writer.End();
            writer.End();
            // Read once: the second "Model" and its template are skipped.
            writer.Begin("ObjectType").String("Model");
            writer.Begin("PropertyTemplate").String("FbxNode");
            writer.Begin("Properties70");
            BeginP(writer, "Visibility", "Visibility", "", "").Double(0.5).End();
            writer.End();
            writer.End();
            writer.End();
            // An ObjectType with no PropertyTemplate adds no template, which keeps the template
            // count at one.
            writer.Begin("ObjectType").String("Character").End();
            writer.End();
            writer.Begin("Objects");
            BeginObject(writer, "Model", 1, "Plain", "Model", "Null");
            writer.Begin("Properties70").End().End();
            BeginObject(writer, "Model", 2, "Own", "Model", "Null");
            writer.Begin("Properties70");
            BeginP(writer, "Visibility", "Visibility", "", "").Double(1).End();
            writer.End();
            writer.End();
            writer.End();
        }))
        << status.MessageText();
    FbxObject* plain = ObjectById(1);
    FbxObject* own = ObjectById(2);
    ASSERT_TRUE(plain && own);
    // Object 1 has an empty Properties70 block, so it takes Visibility 0 from the first Model
    // template and not 0.5 from the skipped one. Object 2's own value of 1 overrides the template.
    EXPECT_EQ(plain->FindPropertyByPath("Visibility", true).ValueAsDouble(), 0.0);
    EXPECT_EQ(own->FindPropertyByPath("Visibility", true).ValueAsDouble(), 1.0);
    PropertyRef custom = plain->FindPropertyByPath("Custom", true);
    ASSERT_TRUE(custom.Exists());
    EXPECT_EQ(custom.ValueAsInteger(), 7);
    EXPECT_EQ(custom.UpperBound(), 10.0);
    // There is one template: Model is read once, and Character has none.
    EXPECT_EQ(reader->State().Templates().Count(), 1);
}

// The 50000 distinct types come first. "T0" is then repeated with a camera template, which is
// skipped because T0 is already listed. "Model" is new, so its node template is the only one
// counted.
TEST_F(HeaderSectionsTest, ManyObjectTypesAreEachReadOnce)
{
    // Telling a repeated type from a new one must not compare it with every type before it.
    const int types = 50000;
    ASSERT_TRUE(ReadBinary(
        7400,
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Definitions");
            for (int i = 0; i < types; ++i)
                writer.Begin("ObjectType").String(("T" + std::to_string(i)).c_str()).End();
            for (const char* type : {"T0", "Model"})
            {
                writer.Begin("ObjectType").String(type);
                // The first character picks the template class: the repeated "T0" gets a camera
                // template, and "Model" gets a node template.
                writer.Begin("PropertyTemplate").String(*type == 'T' ? "FbxCamera" : "FbxNode");
                writer.Begin("Properties70").End();
                writer.End();
                writer.End();
            }
            writer.End();
        }))
        << status.MessageText();
    // "T0" was listed before: its second record and template are skipped.
    EXPECT_EQ(reader->State().Templates().Count(), 1);
}

// No document named "Lib" exists here, so the reference stays unresolved. The read still returns
// true but leaves UnknownError and the message in the status. Reset clears the status between the
// two runs, so the second check cannot pass on the first run's result.
TEST_F(HeaderSectionsTest, ExternalReferencesLeftUnresolvedAreTold)
{
    // Two names, and many: joining them must not copy the path so far once per name.
    for (int names : {2, 100000})
    {
        SCOPED_TRACE(names);
        status.Reset();
        ASSERT_TRUE(ReadBinary(7400,
                               [names](BinaryFbxWriter& writer)
                               {
                                   writer.Begin("References");
                                   writer.Begin("Reference").String("far").String("External");
                                   writer.Begin("Object").String("Model::Elsewhere").End();
                                   writer.Begin("DocumentPath").String("Lib");
                                   // "Lib" counts as the first name, so the loop appends names − 1
                                   // copies of "Sub".
                                   for (int i = 1; i < names; ++i)
                                       writer.String("Sub");
                                   writer.End();
                                   writer.End();
                                   writer.End();
                               }));
        EXPECT_EQ(status.Code(), KitStatus::UnknownError);
        EXPECT_STREQ(status.MessageText(), "Unresolved external references");
    }
}

TEST_F(HeaderSectionsTest, ExternalReferencesFindObjectsOfOtherDocuments)
{
    // Another loaded document Lib holding the node the reference names.
    FbxDocument* library = FbxDocument::MakeInManager(manager, "Lib");
    FbxNode* elsewhere = FbxNode::MakeInContainer(library, "Elsewhere");
    ASSERT_TRUE(elsewhere);
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               writer.Begin("References");
                               writer.Begin("Reference").String("far").String("External");
                               writer.Begin("Object").String("Model::Elsewhere").End();
                               writer.Begin("DocumentPath").String("Lib").End();
                               writer.End();
                               writer.End();
                               kit_test::WriteDefinitions(writer, {"Model"});
                               writer.Begin("Objects");
                               // The two values after the subtype tie this object to the reference
                               // named "far".
                               BeginObject(writer, "Model", 5, "Near", "Model", "")
                                   .String("ReferenceTo")
                                   .String("far");
                               writer.Begin("Properties70").End().End();
                               writer.End();
                           }))
        << status.MessageText();
    // Because the reference resolved, the status remains a success, with no unresolved-references
    // message.
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    FbxObject* near = ObjectById(5);
    ASSERT_NE(near, nullptr);
    // Object 5 is created as a node, the class of the referenced Elsewhere object.
    EXPECT_TRUE(near->RuntimeClassIsA(FbxNode::ClassId));
}
