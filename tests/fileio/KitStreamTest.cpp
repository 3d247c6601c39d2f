// The byte streams under the file layer, and the in-memory bytes that levels are parsed from.
#include "../foundation/ScratchFolder.h"
#include "fileio/FieldBytes.h"
#include "fileio/KitStream.h"
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace kit;

namespace
{
// A caller's stream over a text.
class TextStream : public CallerStream
{
public:
    explicit TextStream(std::string text) : text_(std::move(text)) {}
    int32_t StateCode() override { return 1; }
    bool OpenWith(void*) override { return true; }
    bool CloseStream() override { return true; }
    bool CloseAndRemove() override { return true; }
    int32_t WriteBytes(const void*, int32_t) override { return 0; }
    int32_t ReadBytes(void* buffer, int32_t count) override
    {
        size_t n = std::min(size_t(count), text_.size() - at_);
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return int32_t(n);
    }
    int32_t ReadFormatId() override { return -1; }
    int32_t WriteFormatId() override { return -1; }
    void MoveTo(int64_t offset, int32_t origin) override
    {
        int64_t base = origin == 1 ? int64_t(at_) : origin == 2 ? int64_t(text_.size()) : 0;
        at_ = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(text_.size())));
    }
    int32_t Offset() override { return int32_t(at_); }
    void JumpTo(int32_t position) override { at_ = size_t(position); }
    int32_t ErrorCode() override { return 0; }
    void ClearErrorCode() override {}

private:
    std::string text_;
    size_t at_ = 0;
};

// The bytes loaded from the offset on; mapped tells whether they are a mapped file's view (only
// that is warmed on threads).
std::string Loaded(KitStream& stream, uint64_t from, bool mapped = false)
{
    FieldBytes bytes;
    EXPECT_TRUE(bytes.Load(stream, from));
    EXPECT_EQ(bytes.IsMapped(), mapped);
    return std::string(reinterpret_cast<const char*>(bytes.At(bytes.Begin())),
                       size_t(bytes.End() - bytes.Begin()));
}
} // namespace

TEST(KitStream, PathsAreMappedAndReadLikeFiles)
{
    ScratchFolder scratch;
    std::string path = scratch.Write("file.fbx", "; line one\nsecond\n");
    KitStream stream;
    ASSERT_TRUE(stream.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_EQ(stream.Mode(), KitStream::kReading);
    uint64_t size;
    ASSERT_NE(stream.MemoryView(&size), nullptr);
    EXPECT_EQ(size, 18u);
    char line[64];
    EXPECT_STREQ(stream.ReadLine(line, sizeof line, false), "; line one\n");
    EXPECT_EQ(stream.Tell(), 11);
    EXPECT_EQ(stream.Seek(-3, 2), 0);
    char tail[8] = {};
    EXPECT_EQ(stream.Read(tail, 8), 3u);
    EXPECT_STREQ(tail, "nd\n");
    // A file this small is a heap copy, not a mapping.
    EXPECT_EQ(Loaded(stream, 2), "line one\nsecond\n");
    EXPECT_EQ(stream.Tell(), 18);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    FieldBytes closed;
    EXPECT_FALSE(closed.Load(stream, 0));
}

TEST(KitStream, FilesThatCannotBeMappedAreBuffered)
{
    ScratchFolder scratch;
    std::string empty = scratch.Write("empty.fbx", "");
    KitStream stream;
    ASSERT_TRUE(stream.OpenCached(empty.c_str(), 1, true, 8));
    uint64_t size;
    EXPECT_EQ(stream.MemoryView(&size), nullptr);
    FieldBytes bytes;
    ASSERT_TRUE(bytes.Load(stream, 0));
    EXPECT_TRUE(bytes.IsLoaded());
    EXPECT_EQ(bytes.End(), 0u);
    KitStream missing;
    EXPECT_FALSE(missing.OpenCached((scratch / "missing.fbx").c_str(), 1, true, 8));
    EXPECT_FALSE(missing.OpenCached(scratch.Path().c_str(), 1, true, 8));

    KitStream writer;
    std::string written = scratch / "written.txt";
    ASSERT_TRUE(writer.OpenCached(written.c_str(), 3, true, 0));
    EXPECT_EQ(writer.Mode(), KitStream::kWriting);
    EXPECT_TRUE(writer.Printf("%s %d\n", "value", 42));
    writer.Close();
    KitStream reader;
    ASSERT_TRUE(reader.OpenCached(written.c_str(), 1, true, 0));
    EXPECT_EQ(Loaded(reader, 0), "value 42\n");
}

TEST(KitStream, CallerStreamsAndWrappingStreamsAreCopied)
{
    TextStream text("0123456789");
    KitStream stream;
    ASSERT_TRUE(stream.Open(&text, nullptr, "rb"));
    EXPECT_EQ(stream.Mode(), KitStream::kReading);
    uint64_t size;
    EXPECT_EQ(stream.MemoryView(&size), nullptr);
    EXPECT_EQ(Loaded(stream, 4), "456789");

    TextStream other("abc");
    KitStream noRead;
    ASSERT_TRUE(noRead.Open(&other, nullptr, "wb"));
    EXPECT_EQ(noRead.Mode(), KitStream::kCallerStreamNoRead);

    // A stream that wraps another never hands out the inner stream's memory.
    const char block[] = "memory block";
    KitStream* inner = KitNew<KitStream>();
    ASSERT_TRUE(inner->OpenMemory(block, 12));
    EXPECT_NE(inner->MemoryView(&size), nullptr);
    // A caller's block is viewed in place, but is resident already.
    EXPECT_EQ(Loaded(*inner, 7), "block");
    KitStream wrapper(0, inner, KitStream::kReading, true);
    EXPECT_TRUE(wrapper.IsOpen());
    EXPECT_EQ(wrapper.MemoryView(&size), nullptr);
    EXPECT_EQ(Loaded(wrapper, 7), "block");
}

TEST(KitStream, AttachedFilesKeepTheirOwner)
{
    ScratchFolder scratch;
    std::string path = scratch.Write("attached.bin", "abc");
    KitFile file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), 1, true));
    {
        KitStream stream;
        ASSERT_TRUE(stream.AttachFile(&file));
        EXPECT_EQ(stream.Mode(), KitStream::kReading);
        EXPECT_EQ(Loaded(stream, 1), "bc");
    }
    EXPECT_TRUE(file.IsOpened());
}

// Forgetting bytes only gives back pages of a mapped file, which read the same afterwards; a
// caller's block (which dropping pages would zero) and copied streams keep their bytes.
TEST(KitStream, ForgottenBytesReadTheSameAndOnlyMappedFilesForgetThem)
{
    // Past the size up to which a file is read whole instead of mapped.
    std::string text((size_t(64) << 10) + 5 * 4096 + 100, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 23);
    ScratchFolder scratch;
    std::string path = scratch.Write("pages.fbx", text);
    KitStream mapped;
    ASSERT_TRUE(mapped.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_EQ(Loaded(mapped, 0, true), text);
    mapped.ForgetBytes(100, 3 * 4096 + 7);
    mapped.ForgetBytes(0, uint64_t(1) << 40); // past the end: clipped
    mapped.ForgetBytes(uint64_t(1) << 40, 10);
    EXPECT_EQ(Loaded(mapped, 0, true), text);

    std::vector<char> block(text.begin(), text.end());
    KitStream memory;
    ASSERT_TRUE(memory.OpenMemory(block.data(), block.size()));
    memory.ForgetBytes(0, block.size());
    EXPECT_EQ(Loaded(memory, 0), text);
}

namespace
{
// Whether /proc/self/maps lists a mapping of the file.
bool FileIsMapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    return false;
}
} // namespace

// A small file is read whole into the heap, a large one mapped: both read alike. Only the
// mapping counts as mapped: its dropped pages read the same, a heap copy's would read as zeros.
TEST(KitStream, SmallFilesAreCopiedAndLargeOnesMapped)
{
    ScratchFolder scratch;
    for (const size_t size : {size_t(1), size_t(64) << 10, (size_t(64) << 10) + 1})
    {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = char('a' + i % 23);
        const std::string path = scratch.Write("file" + std::to_string(size) + ".fbx", text);
        KitStream stream;
        ASSERT_TRUE(stream.OpenCached(path.c_str(), 1, true, 8));
        const bool mapped = size > (size_t(64) << 10);
        EXPECT_EQ(FileIsMapped(path), mapped) << size;
        EXPECT_EQ(Loaded(stream, 0, mapped), text) << size;
        stream.ForgetBytes(0, size);
        EXPECT_EQ(Loaded(stream, 0, mapped), text) << size;
        FieldBytes bytes;
        ASSERT_TRUE(bytes.Load(stream, 0));
        EXPECT_EQ(bytes.ForgetInBackground(0, size), mapped) << size;
    }
}
