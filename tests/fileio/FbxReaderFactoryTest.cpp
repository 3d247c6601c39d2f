#include "FieldFileFixture.h"
#include "FileIoManagerFixture.h"
#include "FixtureTable.h"

#include "fileio/FileHeaderInfo.h"
#include "foundation/MemoryStream.h"
#include "foundation/ScratchFolder.h"
#include "foundation/CallerStream.h"
#include "objects/FbxDocument.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace kit;

namespace
{

// Importers of real and written FBX files through the registry's native reader: the factory
// probes the versions, and the readers the kit does not have yet refuse to read.
class ReaderFactoryTest : public FileIoManagerTest
{
protected:
    void SetUp() override
    {
        FileIoManagerTest::SetUp();
        importer = FbxImporter::MakeInstance(manager, "");
        ASSERT_NE(importer, nullptr);
    }

    int PreparedMajor()
    {
        int major = 0, minor = 0, revision = 0;
        importer->FormatVersion(major, minor, revision);
        return major;
    }

    FbxImporter* importer = nullptr;
};

// A caller's stream over bytes in memory, which every open starts again from the beginning.
class BytesStream : public CallerStream
{
public:
    explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int32_t StateCode() override { return open_ ? 1 : 0; }
    bool OpenWith(void*) override
    {
        open_ = true;
        position_ = 0;
        return true;
    }
    bool CloseStream() override { return !(open_ = false); }
    bool CloseAndRemove() override { return CloseStream(); }
    int32_t WriteBytes(const void*, int32_t) override { return 0; }
    int32_t ReadBytes(void* buffer, int32_t count) override
    {
        size_t n = std::min(size_t(std::max(count, 0)), bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return int32_t(n);
    }
    int32_t ReadFormatId() override { return -1; }
    int32_t WriteFormatId() override { return -1; }
    void MoveTo(int64_t offset, int32_t origin) override
    {
        int64_t base = origin == 1 ? int64_t(position_) : origin == 2 ? int64_t(bytes_.size()) : 0;
        position_ = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(bytes_.size())));
    }
    int32_t Offset() override { return int32_t(position_); }
    void JumpTo(int32_t position) override { MoveTo(position, 0); }
    int32_t ErrorCode() override { return 0; }
    void ClearErrorCode() override {}

private:
    std::string bytes_;
    size_t position_ = 0;
    bool open_ = false;
};

} // namespace

TEST_F(ReaderFactoryTest, TheMajorVersionChoosesTheReader)
{
    struct Case
    {
        const char* fixture;
        int major;
    };
    const Case cases[] = {
        {"cube_5000_binary.fbx", 5},        {"cube_anim_5800_ascii.fbx", 5},
        {"cube_6100_ascii.fbx", 6},         {"anim_light_6100_binary.fbx", 6},
        {"sample_7100_binary.fbx", 7},      {"blender_279_default_7400_binary.fbx", 7},
        {"cube_7500_ascii.fbx", 7},         {"camera_light_y_up_7700_binary.fbx", 7},
        {"cube_big_endian_7500_binary.fbx", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        std::string path = kit_test::FixturePath(c.fixture);
        ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr))
            << importer->Status().MessageText();
        EXPECT_EQ(PreparedMajor(), c.major);
        EXPECT_TRUE(importer->Status().IsSuccess());
    }
}

TEST_F(ReaderFactoryTest, FilesNoReaderFitsAreOfAnUnexpectedType)
{
    ScratchFolder folder;
    std::string eight =
        folder.Write("eight.fbx", kit_test::BinaryFile(8000, [](kit_test::BinaryFbxWriter&) {}));
    for (const std::string& path : {eight, folder / "missing.fbx"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(importer->PrepareFile(path.c_str(), -1, nullptr));
        EXPECT_EQ(importer->Status().Code(), KitStatus::UnknownError);
        EXPECT_STREQ(importer->Status().MessageText(), "Unexpected file type");
        // The import prepares again and fails the same way.
        FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
        EXPECT_FALSE(importer->RunImport(document));
        EXPECT_STREQ(importer->Status().MessageText(), "Unexpected file type");
    }
}

TEST_F(ReaderFactoryTest, OlderVersionsImportThroughTheirOwnReader)
{
    // A binary header of version 3000 over a 5.0 file: the 5.x reader reads it, from a copy
    // (a read may extract media beside its file).
    ScratchFolder folder;
    const std::string path = folder.Write(
        "cube.fbx", kit_test::ReadWholeFile(kit_test::FixturePath("cube_5000_binary.fbx")));
    ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr));
    EXPECT_EQ(PreparedMajor(), 5);
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    EXPECT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();
    EXPECT_TRUE(importer->Status().IsSuccess());
}

TEST_F(ReaderFactoryTest, StreamsAreProbedToo)
{
    std::string bytes = kit_test::ReadWholeFile(kit_test::FixturePath("sample_7100_binary.fbx"));
    ASSERT_FALSE(bytes.empty());

    // Every probe opens the stream object again, so closing a probe must leave it open.
    MemoryStream* stream = KitNew<MemoryStream>();
    ASSERT_TRUE(stream->AttachBuffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(importer->PrepareNativeStreamObject(stream, nullptr))
        << importer->Status().MessageText();
    EXPECT_EQ(PreparedMajor(), 7);
    EXPECT_EQ(importer->StreamObject(), stream);


    BytesStream callerStream(bytes);
    ASSERT_TRUE(importer->PrepareStreamInput(&callerStream, nullptr, -1, nullptr))
        << importer->Status().MessageText();
    EXPECT_EQ(PreparedMajor(), 7);
    EXPECT_EQ(importer->CallerStreamOf(), &callerStream);
    // The stream is the caller's: the reader must let go of it before it goes.
    importer->ReleaseReader();
}
