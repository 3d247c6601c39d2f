// The password of a protected 5.x file: once accepted it unlocks the whole read (the take list
// and the layout rule included), and a file read in place of the reader's own (the importer hands
// such a file over when it reads a scene embedded in another) is checked as the reader's own is,
// whether or not its first section is already open.
#include "Fbx5ReadFixture.h"

#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "scene/FbxNode.h"

using namespace kit;
using namespace kit_test;

using Fbx5PasswordTest = Fbx5ReadTest;
FBX5_ENCODINGS(Fbx5PasswordTest);

namespace
{

// A file protected by "s3cret!" with the model "Cube" and the take "A". Only binary files carry
// a password. A 5.8.0 file keeps the newer layout only when the layout rule sees its
// "Definitions".
std::string LockedFile(int32_t version)
{
    BinaryFbxWriter::Options options;
    options.version = uint32_t(version);
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(version).Identity(kFileId, kCreationTime).Password("s3cret!");
    if (version >= 5800)
    {
        WriteDefinitions(writer, {"Model"});
        writer.Begin("Objects");
        BeginObject(writer, "Model", "Cube", "Null");
        Field(writer, "Type", "Null");
        writer.End();
        writer.End();
    }
    else
        BeginModel(writer, "Cube").End();
    writer.Begin("Takes");
    writer.Begin("Take").String("A");
    writer.Begin("LocalTime").Long(0).Long(46186158000).End();
    writer.End();
    writer.End();
    return writer.Finish(true, version);
}

} // namespace

TEST_P(Fbx5PasswordTest, TheRightPasswordReadsTheTakesAndTheLayoutOfAProtectedFile)
{
    if (GetParam() == Encoding::Ascii)
        GTEST_SKIP() << "only binary files carry a password";
    settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", "s3cret!");
    for (int32_t version : {5000, 5800})
    {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Open(LockedFile(version)));
        ASSERT_TRUE(reader->LoadReadOptions(true));
        ASSERT_EQ(reader->TakeInfos()->Count(), 1);
        ASSERT_TRUE(reader->ReadInto(scene)) << status.MessageText();
        EXPECT_NE(Node("Cube"), nullptr);
        EXPECT_NE(scene->FindTakeRecord("A"), nullptr);
    }
}

TEST_P(Fbx5PasswordTest, AFileReadInPlaceOfTheReadersOwnIsCheckedToo)
{
    // The locked file is binary whatever the reader's own.
    const struct
    {
        int32_t version;
        const char* password;
        bool sectionOpen;
        bool read;
    } kCases[] = {{5000, "wrong", false, false},  {5000, "wrong", true, false},
                  {5000, "s3cret!", false, true}, {5000, "s3cret!", true, true},
                  {5800, "wrong", false, false},  {5800, "s3cret!", false, true},
                  {5800, "s3cret!", true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.password +
                     (c.sectionOpen ? ", section open" : ""));
        const std::string lockedPath = folder.Write("locked.fbx", LockedFile(c.version));
        ASSERT_TRUE(Open(File(5000, [](auto& w) { BeginModel(w, "Own").End(); })));
        settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", c.password);
        status.Reset();
        KitStatus lockedStatus;
        FieldFile locked(&lockedStatus, false);
        ASSERT_TRUE(locked.OpenPath(lockedPath.c_str(), nullptr, false, c.sectionOpen, nullptr));
        EXPECT_EQ(reader->ParseReadOptions(&locked, true), c.read);
        EXPECT_EQ(reader->TakeInfos()->Count(), c.read ? 1 : 0);
        EXPECT_EQ(reader->ReadBody(scene, &locked), c.read);
        EXPECT_EQ(status.Code(), c.read ? KitStatus::Success : KitStatus::InvalidPassword);
        EXPECT_EQ(Node("Cube") != nullptr, c.read);
        // The reader's own file is still the one it opened, and reads.
        status.Reset();
        EXPECT_TRUE(reader->ReadInto(scene)) << status.MessageText();
        EXPECT_NE(Node("Own"), nullptr);
    }
}
