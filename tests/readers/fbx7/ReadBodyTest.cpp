// The read driver's closing steps: the media folder recorded in the document, and sub-document
// prefixes taken off object names.
#include "Fbx7ReadFixture.h"

#include "fileio/FbxIOSettings.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObject.h"

#include <filesystem>

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

class ReadBodyTest : public Fbx7ReadTest
{
};

} // namespace

TEST_F(ReadBodyTest, TheMediaFolderOfEmbeddedFilesIsRecorded)
{
    ASSERT_TRUE(ReadBinary(7400, [](BinaryFbxWriter& writer) {
        writer.Begin("Embedding");
        writer.Begin("File");
        writer.Begin("Filename").String("wood.png").End();
        writer.Begin("Content").Int(3);
        writer.Begin("BinaryData").Raw("abc").End();
        writer.End();
        writer.End();
        writer.End();
    })) << status.MessageText();
    ASSERT_NE(document->InfoObject(), nullptr);
    std::string url = document->InfoObject()->embeddedUrl.ValueAsString().ConstChars();
    EXPECT_EQ(std::filesystem::path(url).lexically_normal(),
              std::filesystem::path(folder / "scene.fbm/").lexically_normal());
}

TEST_F(ReadBodyTest, AFileWithoutMediaRecordsNoFolder)
{
    ASSERT_TRUE(ReadBinary(7400, [](BinaryFbxWriter&) {})) << status.MessageText();
    FbxDocumentInfo* info = document->InfoObject();
    EXPECT_TRUE(!info || info->embeddedUrl.ValueAsString().IsEmptyText());
}

TEST_F(ReadBodyTest, SubDocumentPrefixesAreTakenOffAtEveryDepth)
{
    FbxDocument* library = FbxDocument::MakeInManager(manager, "Lib");
    FbxDocument* inner = FbxDocument::MakeInManager(manager, "Inner");
    FbxObject* kept = FbxObject::MakeInManager(manager, "Lib::Wood");
    FbxObject* foreign = FbxObject::MakeInManager(manager, "Other::Stone");
    FbxObject* deep = FbxObject::MakeInManager(manager, "Inner::Leaf");
    ASSERT_TRUE(document->JoinMember(library));
    ASSERT_TRUE(library->JoinMember(kept));
    ASSERT_TRUE(library->JoinMember(foreign));
    ASSERT_TRUE(library->JoinMember(inner));
    ASSERT_TRUE(inner->JoinMember(deep));

    StripSubDocumentPrefixes(document);
    EXPECT_STREQ(kept->ReadName(), "Wood");
    EXPECT_STREQ(kept->OriginalName().ConstChars(), "Wood");
    EXPECT_STREQ(foreign->ReadName(), "Other::Stone");
    EXPECT_STREQ(deep->ReadName(), "Leaf");
    EXPECT_STREQ(library->ReadName(), "Lib");
}
