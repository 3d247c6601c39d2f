/*
 * Exercises an object store that keeps object content in a temporary file: each Write appends a
 * tag byte followed by whatever the object's WriteContent emits, and Read loads the object's
 * current record back through ReadContent. TextContent is a test object whose switches make a
 * write refuse, fail after writing everything, or report no content. The fixture points the
 * temporary folder at a scratch folder for each test and restores the default afterwards. Further
 * tests cover Reset, the process-wide stores between Init and Shutdown, and the raw TempFile's
 * states and positioning.
 */
#include "ScratchFolder.h"
#include "foundation/KitPath.h"
#include "foundation/TempFileObjectStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace kit;

namespace
{

// An object whose content is a text, written as a 4-byte length and the bytes.
class TextContent : public ObjectContent
{
public:
    explicit TextContent(std::string text) : text(std::move(text)) {}

    bool HasContent() const override { return loaded; }
    bool WriteContent(CallerStream& stream) override
    {
        if (refuseWrite)
            return false;
        int32_t length = int32_t(text.size());
        if (stream.WriteBytes(&length, 4) != 4)
            return false;
        // A failing writer may have written all of its bytes before it reports the failure.
        return stream.WriteBytes(text.data(), length) == length && !failAtEnd;
    }
    bool ReadContent(CallerStream& stream) override
    {
        int32_t length = 0;
        // The length is checked before anything is allocated, so a negative prefix, or one above 1
        // << 20 bytes, fails the read instead of sizing a huge buffer.
        if (stream.ReadBytes(&length, 4) != 4 || length < 0 || length > 1 << 20)
            return false;
        std::string read(size_t(length), '\0');
        if (stream.ReadBytes(read.data(), length) != length)
            return false;
        text = read;
        return true;
    }

    std::string text;
    bool loaded = true;
    bool refuseWrite = false;
    bool failAtEnd = false;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Builds the bytes one record should occupy: the tag, the length as 4 raw bytes in host order,
// then the text. For example, Record(0xFF, "bravo") is 1 + 4 + 5 = 10 bytes.
std::string Record(unsigned char tag, const std::string& text)
{
    int32_t length = int32_t(text.size());
    return std::string(1, char(tag)) + std::string(reinterpret_cast<const char*>(&length), 4) +
           text;
}

class TempFileObjectStoreTest : public testing::Test
{
protected:
    void SetUp() override { KitPath::OverrideTempFolder(scratch.Path().c_str()); }
    // The scratch folder goes with the test; later tests get the usual folder again.
    void TearDown() override { KitPath::OverrideTempFolder(nullptr); }
    ScratchFolder scratch;
};

} // namespace

TEST_F(TempFileObjectStoreTest, RecordsRoundTripAndRewritesReplaceTheirTag)
{
    TempFileObjectStore store;
    TextContent a("alpha"), b("bravo");
    // FilePath is empty before the first Write; the file appears only once something is written.
    EXPECT_TRUE(store.FilePath().IsEmptyText());
    EXPECT_TRUE(store.Write(&a));
    EXPECT_TRUE(store.Write(&b));
    a.text = "alpha, second";
    EXPECT_TRUE(store.Write(&a));
    std::string path = store.FilePath().ConstChars();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(scratch.Path()));
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("tolp", 0), 0u);
    // The earlier alpha record's tag changes from 0xFF to 0xFE when a is written again, while the
    // current records of b and a both carry 0xFF.
    EXPECT_EQ(ReadFile(path),
              Record(0xFE, "alpha") + Record(0xFF, "bravo") + Record(0xFF, "alpha, second"));

    a.text = b.text = "";
    // Reading b before a shows that lookup goes by object, not by the order of records in the
    // file.
    EXPECT_TRUE(store.Read(&b));
    EXPECT_TRUE(store.Read(&a));
    EXPECT_EQ(a.text, "alpha, second");
    EXPECT_EQ(b.text, "bravo");
    TextContent never("x");
    EXPECT_FALSE(store.Read(&never));
    EXPECT_FALSE(store.Read(nullptr));
    EXPECT_FALSE(store.Write(nullptr));
}

TEST_F(TempFileObjectStoreTest, FailedWritesLeaveAnOrphanTagAndNothingReadable)
{
    TempFileObjectStore store;
    TextContent refusing("never");
    refusing.refuseWrite = true;
    EXPECT_FALSE(store.Write(&refusing));
    // The tag is written before the content, so a refused write leaves a lone 0xFF byte and no
    // readable record.
    EXPECT_EQ(ReadFile(store.FilePath().ConstChars()), std::string(1, char(0xFF)));
    EXPECT_FALSE(store.Read(&refusing));

    TextContent unloaded("absent");
    unloaded.loaded = false;
    EXPECT_FALSE(store.Write(&unloaded));

    // A rewrite that fails must not leave the object reading its failed record.
    TextContent object("complete");
    EXPECT_TRUE(store.Write(&object));
    object.text = "failed write";
    object.failAtEnd = true;
    EXPECT_FALSE(store.Write(&object));
    object.text = "in memory";
    // Read fails instead of falling back to the earlier complete record, and text keeps its
    // in-memory value, so no content was loaded into the object.
    EXPECT_FALSE(store.Read(&object));
    EXPECT_EQ(object.text, "in memory");
}

TEST_F(TempFileObjectStoreTest, ResetStartsAFreshFile)
{
    TempFileObjectStore store;
    TextContent a("alpha");
    ASSERT_TRUE(store.Write(&a));
    std::string first = store.FilePath().ConstChars();
    EXPECT_TRUE(store.Reset());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(store.Read(&a));
    // Reset creates the new file at once, before any Write.
    EXPECT_TRUE(std::filesystem::exists(store.FilePath().ConstChars()));
    EXPECT_TRUE(store.Write(&a));
    EXPECT_TRUE(store.Read(&a));
}

TEST_F(TempFileObjectStoreTest, WithoutATemporaryFileEveryWriteFails)
{
    // A folder that does not exist leaves the store without a file; TearDown restores the default
    // either way.
    KitPath::OverrideTempFolder((scratch / "missing").c_str());
    TempFileObjectStore store;
    TextContent a("alpha");
    EXPECT_FALSE(store.Write(&a));
    EXPECT_FALSE(store.Read(&a));
    EXPECT_FALSE(store.Reset());
}

TEST_F(TempFileObjectStoreTest, ProcessStoresLiveFromInitToShutdown)
{
    // The instances must not exist yet, so no earlier test in the process may leave the stores
    // initialized.
    EXPECT_EQ(TempFileObjectStore::Instance(), nullptr);
    TempFileObjectStore::Init();
    TempFileObjectStore* store = TempFileObjectStore::Instance();
    NullObjectStore* null = TempFileObjectStore::NullInstance();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(null, nullptr);
    // A second Init keeps the existing instances.
    TempFileObjectStore::Init();
    EXPECT_EQ(TempFileObjectStore::Instance(), store);
    EXPECT_EQ(TempFileObjectStore::NullInstance(), null);

    TextContent a("alpha");
    // The null store accepts writes but never returns content.
    EXPECT_TRUE(null->Write(&a));
    EXPECT_FALSE(null->Read(&a));
    EXPECT_TRUE(null->FlagQuery(&a, true));
    EXPECT_FALSE(null->SecondFlagQuery(&a, true));
    EXPECT_TRUE(store->SecondFlagQuery(&a, true));

    ASSERT_TRUE(store->Write(&a));
    std::string path = store->FilePath().ConstChars();
    ASSERT_TRUE(std::filesystem::exists(path));
    TempFileObjectStore::Shutdown();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(TempFileObjectStore::Instance(), nullptr);
    EXPECT_EQ(TempFileObjectStore::NullInstance(), nullptr);
}

TEST_F(TempFileObjectStoreTest, TempFileStatesAndPositions)
{
    TempFile file;
    EXPECT_EQ(file.StateCode(), 0);
    EXPECT_EQ(file.WriteBytes("x", 1), 0);
    ASSERT_TRUE(file.OpenWith(nullptr));
    EXPECT_EQ(file.StateCode(), 1);
    EXPECT_EQ(file.WriteBytes("abcdef", 6), 6);
    // After six bytes, origin 2 counts from the end (6 - 2 = 4) and origin 1 counts from the
    // current place (4 - 1 = 3); origin 7 leaves the offset at 3.
    file.MoveTo(-2, 2);
    EXPECT_EQ(file.Offset(), 4);
    file.MoveTo(-1, 1);
    EXPECT_EQ(file.Offset(), 3);
    file.MoveTo(0, 7);
    EXPECT_EQ(file.Offset(), 3);
    char byte = 0;
    // Offset 3 in "abcdef" is 'd'.
    EXPECT_EQ(file.ReadBytes(&byte, 1), 1);
    EXPECT_EQ(byte, 'd');
    // A position past the 32-bit range is reported as none rather than cut.
    file.JumpTo(INT32_MAX);
    // Writing two bytes at INT32_MAX moves the position to INT32_MAX + 2, beyond the 32-bit range,
    // so Offset gives -1, and ReadFormatId also gives -1 there.
    EXPECT_EQ(file.WriteBytes("yz", 2), 2);
    EXPECT_EQ(file.Offset(), -1);
    EXPECT_EQ(file.ReadFormatId(), -1);

    std::string path = file.Path().ConstChars();
    // CloseStream returns the state to 0 and keeps the file; CloseAndRemove then sets state 2 and
    // clears the path.
    EXPECT_TRUE(file.CloseStream());
    EXPECT_EQ(file.StateCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(file.OpenWith(nullptr));
    EXPECT_TRUE(file.CloseAndRemove());
    EXPECT_EQ(file.StateCode(), 2);
    EXPECT_TRUE(file.Path().IsEmptyText());
    std::filesystem::remove(path);
}
