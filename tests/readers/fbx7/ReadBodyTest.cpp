// The read driver: the password of a protected file, the media folder recorded in the document,
// and sub-document prefixes taken off object names.
#include "Fbx7ReadFixture.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/SubDocumentPrefixes.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObject.h"
#include "support/SmallStack.h"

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
    // A link to a plain property makes its owner no member: its name keeps the prefix.
    FbxObject* holder = FbxObject::MakeInManager(manager, "Lib::Holder");
    const PropertyRef plain =
        holder->RootProperty().CreateChild(DataTypeRef(), "Plain", nullptr, true);
    ASSERT_TRUE(library->RootProperty().LinkSourceProperty(plain));

    StripSubDocumentPrefixes(document);
    EXPECT_STREQ(holder->ReadName(), "Lib::Holder");
    EXPECT_STREQ(kept->ReadName(), "Wood");
    EXPECT_STREQ(kept->OriginalName().ConstChars(), "Wood");
    EXPECT_STREQ(foreign->ReadName(), "Other::Stone");
    EXPECT_STREQ(deep->ReadName(), "Leaf");
    EXPECT_STREQ(library->ReadName(), "Lib");
}

TEST_F(ReadBodyTest, DeeplyNestedDocumentsAreWalkedWithoutRecursion)
{
    // A file decides the depth; each level's object carries its document's prefix.
    constexpr int kDepth = 20000;
    FbxDocument* holder = document;
    FbxObject* deepest = nullptr;
    for (int i = 0; i < kDepth; ++i)
    {
        const std::string name = "D" + std::to_string(i);
        FbxDocument* level = FbxDocument::MakeInManager(manager, name.c_str());
        ASSERT_TRUE(holder->JoinMember(level));
        deepest = FbxObject::MakeInManager(manager, (name + "::Leaf").c_str());
        ASSERT_TRUE(level->JoinMember(deepest));
        holder = level;
    }
    RunOnSmallStack([&] { StripSubDocumentPrefixes(document); });
    EXPECT_STREQ(deepest->ReadName(), "Leaf");
}

namespace
{

const char* const kPasswordOption = "Import|AdvOptGrp|FileFormat|Fbx|Password";

} // namespace

TEST_F(ReadBodyTest, AProtectedFileIsRefusedWithoutItsPassword)
{
    // null: the option is left unset.
    for (const char* given : {static_cast<const char*>(nullptr), "", "guess", "Secret"})
    {
        SCOPED_TRACE(given ? given : "(unset)");
        status.Reset();
        if (given)
            importer->IOSettingsOf()->WriteText(kPasswordOption, given);
        ASSERT_TRUE(Open(kit_test::OneObjectFile("secret"))) << status.MessageText();
        EXPECT_FALSE(reader->ReadInto(document));
        EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
        EXPECT_STREQ(status.MessageText(), "Wrong password");
        EXPECT_EQ(ObjectById(42), nullptr) << "nothing is read from a locked file";
    }
}

TEST_F(ReadBodyTest, TheReadOptionsTellWhetherTheFileIsProtected)
{
    const char* const enabled = "Import|AdvOptGrp|FileFormat|Fbx|Password_Enable";
    FbxIOSettings* settings = importer->IOSettingsOf();
    ASSERT_TRUE(Open(kit_test::OneObjectFile("secret"))) << status.MessageText();
    ASSERT_TRUE(reader->LoadReadOptions(true));
    EXPECT_TRUE(settings->ReadBool(enabled, false));
    ASSERT_TRUE(Open(kit_test::BinaryFile(7400, [](BinaryFbxWriter&) {})));
    ASSERT_TRUE(reader->LoadReadOptions(true));
    EXPECT_FALSE(settings->ReadBool(enabled, true));
}

TEST_F(ReadBodyTest, AProtectedFileReadsWithItsPassword)
{
    importer->IOSettingsOf()->WriteText(kPasswordOption, "secret");
    ASSERT_TRUE(Read(kit_test::OneObjectFile("secret"))) << status.MessageText();
    EXPECT_NE(ObjectById(42), nullptr);
}
