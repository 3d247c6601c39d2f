// The password of a 5.x file read in place of the reader's own (the importer hands such a file
// over when it reads a scene embedded in another): it is checked as the reader's own file is,
// whether or not the file's first section is already open.
#include "Fbx5ReadFixture.h"

#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "scene/FbxNode.h"

using namespace kit;
using namespace kit_test;

using Fbx5PasswordTest = Fbx5ReadTest;
FBX5_ENCODINGS(Fbx5PasswordTest);

TEST_P(Fbx5PasswordTest, AFileReadInPlaceOfTheReadersOwnIsCheckedToo)
{
    // Only binary files carry a password: the locked file is binary whatever the reader's own.
    // Only binary files carry a password: the locked file is binary whatever the reader's own.
    // A 5.8.0 file keeps the newer layout only when the layout rule sees its "Definitions".
    auto lockedFile = [](int32_t version)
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
        writer.Begin("Take").String("A").End();
        writer.End();
        return writer.Finish(true, version);
    };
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
        const std::string lockedPath = folder.Write("locked.fbx", lockedFile(c.version));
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
