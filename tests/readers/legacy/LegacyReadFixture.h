#pragma once
// What the 5.x and 6.x read fixtures share: the two encodings a test body runs in, and a test
// holding a manager with an importer and its settings, a scene, the reader under test and the
// scratch folder the files it reads are written to.

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFileFixture.h"
#include "foundation/KitStatus.h"
#include "foundation/ScratchFolder.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kit_test
{

enum class Encoding
{
    Binary,
    Ascii,
};

inline const char* EncodingName(Encoding encoding)
{
    return encoding == Encoding::Binary ? "binary" : "ascii";
}

// A binary file of the version whose "Takes" holds a "Take" whose end lies past its parent's:
// the level does not parse.
inline std::string FileWithOverrunningTake(int32_t version, int64_t footerVersion)
{
    BinaryFbxWriter::Options options;
    options.version = uint32_t(version);
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(version).Identity(kFileId, kCreationTime);
    writer.Begin("Takes");
    writer.Begin("Take").String("A").End();
    const int take = writer.LastHandle();
    writer.End();
    writer.Begin("Tail").Int(1).End();
    const int tail = writer.LastHandle();
    std::string bytes = writer.Finish(true, footerVersion);
    writer.PatchWord(bytes, writer.RecordOffset(take), writer.RecordOffset(tail) + 1);
    return bytes;
}

} // namespace kit_test

template <class Reader> class LegacyReadTest : public ::testing::TestWithParam<kit_test::Encoding>
{
protected:
    void SetUp() override
    {
        manager = kit::FbxObjectManager::MakeManager();
        ASSERT_NE(manager, nullptr);
        importer = kit::FbxImporter::MakeInstance(manager, "");
        ASSERT_NE(importer, nullptr);
        settings = kit::FbxIOSettings::MakeInManager(manager, "IOSRoot");
        importer->AttachIOSettings(settings, false);
        scene = kit::FbxScene::MakeInManager(manager, "scene");
    }
    void TearDown() override
    {
        reader.reset();
        if (manager)
            manager->DisposeManager();
    }

    // With the strict and with the relaxed check: the file opens (by open) and its options load,
    // the status tells the file is corrupt, and only the relaxed read succeeds.
    void ExpectOnlyRelaxedReadOfCorruptOptions(const std::function<bool()>& open)
    {
        for (bool relaxed : {false, true})
        {
            SCOPED_TRACE(relaxed);
            status.Reset();
            settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
            ASSERT_TRUE(open());
            EXPECT_TRUE(reader->LoadReadOptions(true));
            EXPECT_EQ(status.Code(), kit::KitStatus::InvalidFile);
            EXPECT_EQ(reader->ReadInto(scene), relaxed);
        }
    }

    // A fresh reader, the bytes written to the file at path for it to open.
    Reader& FreshReader(const std::string& bytes)
    {
        reader.reset();
        reader.reset(new Reader(manager, importer, 0, &status));
        path = folder.Write("scene.fbx", bytes);
        return *reader;
    }

    kit::FbxObjectManager* manager = nullptr;
    kit::FbxImporter* importer = nullptr;
    kit::FbxIOSettings* settings = nullptr;
    kit::FbxScene* scene = nullptr;
    kit::KitStatus status;
    std::unique_ptr<Reader> reader;
    ScratchFolder folder;
    std::string path;
};

// Runs the suite's tests once per encoding.
#define LEGACY_READ_ENCODINGS(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Encodings, Suite,                                                                          \
        ::testing::Values(kit_test::Encoding::Binary, kit_test::Encoding::Ascii),                  \
        [](const auto& info) { return kit_test::EncodingName(info.param); })
