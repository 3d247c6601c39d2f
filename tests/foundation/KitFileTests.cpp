/*
 * Drives the file classes against real files in a scratch folder: the plain file, the buffered
 * stream, the memory stream over a heap block, a caller stream over a string, and the path
 * helpers. Text reads return the buffer or null at the end. Bytes that don't fit stay for the next
 * read, which is how a CRLF splits. The tests open with mode 1 to read, 2 to update, 3 to create
 * and write, and 5 to append. Memory streams and temporary files report 4. A buffered stream
 * opened with 2 reports 1.
 */
#include "foundation/BufferedFileStream.h"
#include "foundation/KitFile.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"
#include "foundation/MemoryStream.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kit;

namespace
{
// Calls ReadText with a buffer of the given size until it returns null. Each line keeps its
// terminator.
std::vector<std::string> ReadLines(KitFile& file, int size)
{
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(size));
    while (const char* line = file.ReadText(buffer.data(), size, false))
        lines.emplace_back(line);
    return lines;
}

// The i/251 term shifts the step-7 cycle, so bytes 256 positions apart differ and a block read
// from the wrong offset shows.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

// Reads the file through stdio, apart from the classes under test. A file that won't open gives an
// empty string.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

// A caller stream over a text, for the byte-by-byte text reader.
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
        // n is the smaller of count and what remains, so a read near the end comes back short and
        // the next one gives 0.
        auto n =
            static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), text_.size() - at_));
        std::memcpy(buffer, text_.data() + at_, static_cast<size_t>(n));
        at_ += static_cast<size_t>(n);
        return n;
    }
    int32_t ReadFormatId() override { return -1; }
    int32_t WriteFormatId() override { return -1; }
    // The origin is ignored: the offset is taken as absolute.
    void MoveTo(int64_t offset, int32_t) override { at_ = static_cast<size_t>(offset); }
    int32_t Offset() override { return static_cast<int32_t>(at_); }
    void JumpTo(int32_t position) override { at_ = static_cast<size_t>(position); }
    int32_t ErrorCode() override { return 0; }
    void ClearErrorCode() override {}

private:
    std::string text_;
    size_t at_ = 0;
};
} // namespace

TEST(KitFile, LineReadingKeepsTerminatorsAndSplitsCrLfWhenFull)
{
    ScratchFolder scratch;
    std::string three = scratch.Write("three.txt", "ab\r\ncd\ne");
    std::string two = scratch.Write("two.txt", "ab\r\ncd");
    const struct
    {
        const std::string& path;
        int size;
        std::vector<std::string> lines;
    } cases[] = {
        {three, 64, {"ab\r\n", "cd\n", "e"}},
        {two, 4, {"ab\r", "\n", "cd"}},
    };
    for (const auto& c : cases)
    {
        KitFile plain;
        ASSERT_TRUE(plain.OpenPath(c.path.c_str(), 1, true));
        EXPECT_EQ(ReadLines(plain, c.size), c.lines);

        BufferedFileStream buffered;
        ASSERT_TRUE(buffered.OpenPath(c.path.c_str(), 1, true));
        EXPECT_EQ(ReadLines(buffered, c.size), c.lines);
    }

    // Text reads resume where byte reads stopped, and byte reads where text reads stopped.
    BufferedFileStream mixed;
    ASSERT_TRUE(mixed.OpenPath(three.c_str(), 1, true));
    char bytes[4] = {};
    // One byte 'a' is read, then text resumes at 'b'; position 4 counts the CRLF. Then bytes "cd"
    // are read, then the "\n".
    ASSERT_EQ(mixed.ReadBytes(bytes, 1), 1u);
    char line[64];
    EXPECT_STREQ(mixed.ReadText(line, 64, false), "b\r\n");
    EXPECT_EQ(mixed.Position(), 4);
    ASSERT_EQ(mixed.ReadBytes(bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "cd");
    EXPECT_STREQ(mixed.ReadText(line, 64, false), "\n");

    // Byte reads and relative seeks right after text reads, with no position asked between.
    BufferedFileStream lines;
    ASSERT_TRUE(lines.OpenPath(three.c_str(), 1, true));
    EXPECT_STREQ(lines.ReadText(line, 64, false), "ab\r\n");
    EXPECT_STREQ(lines.ReadText(line, 64, false), "cd\n");
    ASSERT_EQ(lines.ReadBytes(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'e');
    // "ab\r\n" and "cd\n" take 7 bytes, and 'e' brings the position to 8. Later, SetPosition(1,1)
    // is relative: from 4 after the first line it reaches offset 5, 'd'.
    EXPECT_EQ(lines.Position(), 8);
    ASSERT_TRUE(lines.SetPosition(0, 0));
    EXPECT_STREQ(lines.ReadText(line, 64, false), "ab\r\n");
    ASSERT_TRUE(lines.SetPosition(1, 1));
    ASSERT_EQ(lines.ReadBytes(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'd');
}

TEST(KitFile, WordsAndLoneCarriageReturns)
{
    ScratchFolder scratch;
    // Word mode skips the leading spaces and stops before the tab. Line mode then ends "\tcd\r" at
    // a lone CR, and the second CR is a line of its own. After the word "x" the end gives null.
    std::string path = scratch.Write("words.txt", "  ab\tcd\r\rx");
    KitFile file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), 1, false));
    char buffer[8];
    EXPECT_STREQ(file.ReadText(buffer, 8, true), "ab");
    EXPECT_STREQ(file.ReadText(buffer, 8, false), "\tcd\r");
    EXPECT_STREQ(file.ReadText(buffer, 8, false), "\r");
    EXPECT_STREQ(file.ReadText(buffer, 8, true), "x");
    EXPECT_EQ(file.ReadText(buffer, 8, true), nullptr);
}

TEST(KitFile, OpenRulesAndSize)
{
    ScratchFolder scratch;
    std::string path = scratch.Write("data.bin", "0123456789");
    KitFile missing;
    // A missing path and mode 3 on a folder both fail, leaving the file closed with mode 0.
    EXPECT_FALSE(missing.OpenPath((scratch / "none").c_str(), 1, true));
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_EQ(missing.ModeNumber(), 0);
    EXPECT_FALSE(missing.OpenPath(scratch.Path().c_str(), 3, true));

    KitFile file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), 2, true));
    EXPECT_EQ(file.ModeNumber(), 2);
    EXPECT_FALSE(file.OpenPath(path.c_str(), 1, true)); // the open stream is not lost
    EXPECT_STREQ(file.PathName().ConstChars(), path.c_str());
    // The size reports 10 regardless of the position. The two bytes at 3 overwrite "34" in place,
    // and closing clears the path.
    EXPECT_TRUE(file.SetPosition(3, 0));
    EXPECT_EQ(file.ByteSize(), 10);
    EXPECT_EQ(file.Position(), 3);
    EXPECT_EQ(file.WriteBytes("xy", 2), 2u);
    EXPECT_TRUE(file.CloseFile());
    EXPECT_TRUE(file.PathName().IsEmptyText());

    KitFile append;
    ASSERT_TRUE(append.OpenPath(path.c_str(), 5, true));
    EXPECT_TRUE(append.WriteFormatted("<%d>", 42));
    append.CloseFile();
    EXPECT_EQ(ReadAll(path), "012xy56789<42>");

    BufferedFileStream noAppend;
    // The buffered stream refuses append mode. Opened with 2 it reports 1 and takes no writes, and
    // its size reads 0.
    EXPECT_FALSE(noAppend.OpenPath(path.c_str(), 5, true));
    BufferedFileStream readOnly;
    ASSERT_TRUE(readOnly.OpenPath(path.c_str(), 2, true));
    EXPECT_EQ(readOnly.ModeNumber(), 1);
    EXPECT_EQ(readOnly.WriteBytes("zz", 2), 0u);
    EXPECT_EQ(readOnly.ByteSize(), 0);
}

TEST(BufferedFileStream, CapacityIsHeldTo32KiB)
{
    ScratchFolder scratch;
    std::string path = scratch.Write("data.bin", "x");
    const struct
    {
        int64_t asked;
        int64_t used;
    } cases[] = {{0, 8192}, {100, 100}, {32768, 32768}, {40960, 32768}, {int64_t{1} << 40, 32768}};
    for (const auto& c : cases)
    {
        BufferedFileStream stream;
        stream.SetCapacity(c.asked);
        ASSERT_TRUE(stream.OpenPath(path.c_str(), 1, true));
        EXPECT_EQ(stream.Capacity(), c.used) << c.asked;
    }
}

TEST(BufferedFileStream, SeeksAndReadsAcrossBufferEnds)
{
    ScratchFolder scratch;
    const std::string bytes = Pattern(5000);
    std::string path = scratch.Write("data.bin", bytes);
    constexpr int64_t kCapacity = 64;

    BufferedFileStream stream;
    stream.SetCapacity(kCapacity);
    ASSERT_TRUE(stream.OpenPath(path.c_str(), 1, true));

    // Exactly the capacity bypasses the buffer; the position follows what was consumed.
    std::vector<char> out(6000);
    ASSERT_EQ(stream.ReadBytes(out.data(), kCapacity), 64u);
    EXPECT_EQ(stream.Position(), 64);
    ASSERT_EQ(stream.ReadBytes(out.data(), 10), 10u);
    EXPECT_EQ(std::string(out.data(), 10), bytes.substr(64, 10));
    // Back to the first buffered byte, then to just past the buffer.
    ASSERT_TRUE(stream.SetPosition(64, 0));
    ASSERT_EQ(stream.ReadBytes(out.data(), 70), 70u);
    EXPECT_EQ(std::string(out.data(), 70), bytes.substr(64, 70));
    ASSERT_TRUE(stream.SetPosition(128, 0));
    ASSERT_EQ(stream.ReadBytes(out.data(), 3), 3u);
    EXPECT_EQ(std::string(out.data(), 3), bytes.substr(128, 3));

    std::mt19937 random(7);
    int64_t position = 131;
    for (int step = 0; step < 3000; ++step)
    {
        // Origin 0 is absolute, 1 is relative to the current position and 2 to the end at 5000.
        // Targets up to 5099 may pass the end, where Position still reports the target and reads
        // give 0. A quarter of the reads ask up to 199 bytes, beyond the 64-byte buffer; the rest
        // ask up to 69.
        int origin = static_cast<int>(random() % 3);
        int64_t target = static_cast<int64_t>(random() % 5100);
        int64_t offset = origin == 0 ? target : origin == 1 ? target - position : target - 5000;
        ASSERT_TRUE(stream.SetPosition(offset, origin));
        position = std::min<int64_t>(target, 5000);
        if (target > 5000)
            position = target; // past the end: reads give nothing
        ASSERT_EQ(stream.Position(), position);
        uint64_t count = random() % 4 == 0 ? random() % 200 : random() % 70;
        uint64_t expected = position >= 5000 ? 0 : std::min<uint64_t>(count, 5000 - position);
        ASSERT_EQ(stream.ReadBytes(out.data(), count), expected) << "step " << step;
        ASSERT_EQ(std::string(out.data(), expected),
                  bytes.substr(static_cast<size_t>(std::min<int64_t>(position, 5000)), expected));
        position += static_cast<int64_t>(expected);
        ASSERT_EQ(stream.Position(), position);
        stream.ResetStreamError();
    }
}

TEST(BufferedFileStream, WritesThroughTheBufferAndSeeksInside)
{
    ScratchFolder scratch;
    std::string path = scratch / "out.bin";
    const std::string bytes = Pattern(3000);
    {
        BufferedFileStream stream;
        stream.SetCapacity(100);
        ASSERT_TRUE(stream.OpenPath(path.c_str(), 3, true));
        size_t at = 0;
        // 7 and 93 fill the 100-byte buffer exactly, and 150 exceeds it. Then come 1, 99, 1000 and
        // 50, in all 1400 bytes.
        for (size_t chunk : {7u, 93u, 150u, 1u, 99u, 1000u, 50u})
        {
            ASSERT_EQ(stream.WriteBytes(bytes.data() + at, chunk), chunk);
            at += chunk;
        }
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(at));
        ASSERT_TRUE(stream.SetPosition(static_cast<int64_t>(at) - 10, 0)); // inside the buffer
        ASSERT_EQ(stream.WriteBytes("ABCDEFGHIJKL", 12), 12u);
        ASSERT_TRUE(stream.SetPosition(5, 0)); // long since on disk
        ASSERT_EQ(stream.WriteBytes("xyz", 3), 3u);
        EXPECT_TRUE(stream.CloseFile());
    }
    // The seek to 1390 overwrites the last 10 bytes and extends the file to 1402. The later write
    // replaces bytes 5 to 7, long since written out.
    std::string expected = bytes.substr(0, 1400 - 10) + "ABCDEFGHIJKL";
    expected.replace(5, 3, "xyz");
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(BufferedFileStream, ShortWritesAreReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string bytes = Pattern(300);
    {
        BufferedFileStream full;
        full.SetCapacity(64);
        // /dev/full opens, but each write to it fails. 10 bytes fit the 64-byte buffer and count
        // as written. 100 force a flush that fails, and 300 go straight to the file and fall
        // short. Afterwards 5 bytes fit again, and the close fails on flushing them.
        ASSERT_TRUE(full.OpenPath("/dev/full", 3, true));
        EXPECT_EQ(full.WriteBytes(bytes.data(), 10), 10u); // still in the buffer
        EXPECT_LT(full.WriteBytes(bytes.data(), 100), 100u);
        EXPECT_LT(full.WriteBytes(bytes.data(), 300), 300u); // straight to the file
        EXPECT_EQ(full.WriteBytes(bytes.data(), 5), 5u);
        EXPECT_FALSE(full.CloseFile());
    }
    MemoryStream memory;
    void* block = KitMalloc(4);
    ASSERT_TRUE(memory.AttachBuffer(block, 4));
    // The 4-byte block grows to take the longer text. BlockAddress returns the current block,
    // which the caller frees.
    EXPECT_TRUE(memory.WriteFormatted("%s", "longer than four"));
    memory.BlockAddress(&block);
    KitFree(block);
}

TEST(MemoryStream, PositionsTextAndGrowth)
{
    void* block = KitMalloc(5);
    std::memcpy(block, "ab cd", 5);
    MemoryStream stream;
    // A null block is refused, and a stream over an attached block reports mode 4.
    EXPECT_FALSE(stream.AttachBuffer(nullptr, 3));
    ASSERT_TRUE(stream.AttachBuffer(block, 5));
    EXPECT_EQ(stream.ModeNumber(), 4);
    char word[8];
    EXPECT_STREQ(stream.ReadText(word, 8, true), "ab");
    EXPECT_STREQ(stream.ReadText(word, 8, true), "cd");
    EXPECT_EQ(stream.ReadText(word, 8, true), nullptr);

    // An absolute -1 lands at the end, 5, where reads give 0.
    ASSERT_TRUE(stream.SetPosition(-1, 0));
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.ReadBytes(word, 4), 0u);

    ASSERT_TRUE(stream.SetPosition(-2, 2));
    // Two from the end is offset 3: "XYZW" overwrites "cd" and grows the stream to 7. The block
    // may have moved, so its address is fetched again before reading and freeing.
    EXPECT_EQ(stream.WriteBytes("XYZW", 4), 4u);
    EXPECT_EQ(stream.ByteSize(), 7);
    void* grown = nullptr;
    stream.BlockAddress(&grown);
    EXPECT_EQ(std::string(static_cast<char*>(grown), 7), "ab XYZW");
    EXPECT_TRUE(stream.CloseFile());
    EXPECT_FALSE(stream.IsOpened());
    KitFree(grown);
}

TEST(CallerStream, ByteReaderSplitsWordsAndLines)
{
    TextStream words(" ab\r\nc");
    char buffer[8];
    // Unlike ReadText on a file, word mode here returns the leading space as an empty word first.
    // Reading "ab" consumes the CR, leaving "\n" for the line read.
    EXPECT_STREQ(words.ReadTextByBytes(buffer, 8, true), "");
    EXPECT_STREQ(words.ReadTextByBytes(buffer, 8, true), "ab");
    EXPECT_STREQ(words.ReadTextByBytes(buffer, 8, false), "\n");
    EXPECT_STREQ(words.ReadTextByBytes(buffer, 8, false), "c");
    EXPECT_EQ(words.ReadTextByBytes(buffer, 8, false), nullptr);

    TextStream lines("x\r\ny");
    KitFile file;
    ASSERT_TRUE(file.AttachStream(&lines, nullptr));
    EXPECT_TRUE(file.OnUserStream());
    EXPECT_EQ(file.ModeNumber(), 0);
    // Through an attached stream the mode is 0, a CR ends the line before its LF, and the position
    // counts all three bytes. Attaching null is refused.
    EXPECT_STREQ(file.ReadText(buffer, 8, false), "x\r");
    EXPECT_STREQ(file.ReadText(buffer, 8, false), "\n");
    EXPECT_EQ(file.Position(), 3);
    EXPECT_TRUE(file.CloseFile());
    EXPECT_FALSE(file.AttachStream(nullptr, nullptr));
}

TEST(KitFileUtil, DuplicateFileReportsEveryFailure)
{
    ScratchFolder scratch;
    // More than 3 MiB with an odd tail, copied byte for byte.
    const std::string bytes = Pattern(3 * 1048576 + 17);
    std::string source = scratch.Write("source.bin", bytes);
    std::string copy = scratch / "copy.bin";
    EXPECT_TRUE(KitFileUtil::DuplicateFile(copy.c_str(), source.c_str()));
    EXPECT_EQ(ReadAll(copy), bytes);

    std::string none = scratch / "none.bin";
    // A missing source fails and leaves no destination behind.
    EXPECT_FALSE(KitFileUtil::DuplicateFile(none.c_str(), (scratch / "missing").c_str()));
    EXPECT_FALSE(KitFileUtil::PathExists(none.c_str()));
    // A source that cannot be read (a folder) and a destination that cannot take the bytes.
    EXPECT_FALSE(KitFileUtil::DuplicateFile(none.c_str(), scratch.Path().c_str()));
    if (std::filesystem::exists("/dev/full"))
    {
        // /dev/full opens for writing but can't take the bytes, so the copy reports failure.
        EXPECT_FALSE(KitFileUtil::DuplicateFile("/dev/full", source.c_str()));
    }
}

TEST(KitFileUtil, FileFacts)
{
    ScratchFolder scratch;
    std::string path = scratch.Write("f.txt", "12345");
    std::string windowsStyle = scratch.Path() + "\\f.txt";
    // A backslash works as a separator under the folder, but a drive-letter path is not found.
    EXPECT_TRUE(KitFileUtil::PathExists(windowsStyle.c_str()));
    EXPECT_TRUE(KitFileUtil::PathExists(scratch.Path().c_str()));
    EXPECT_FALSE(KitFileUtil::PathExists("C:\\f.txt"));
    EXPECT_EQ(KitFileUtil::FileByteSize(path.c_str()), 5);
    EXPECT_FALSE(KitFileUtil::IsReadOnly(path.c_str()));
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(KitFileUtil::IsReadOnly(path.c_str()));
    EXPECT_TRUE(KitFileUtil::TouchModified(path.c_str(), 1000000));
    EXPECT_EQ(KitFileUtil::ModificationSeconds(path.c_str()), 1000000u);
    std::string renamed = scratch / "g.txt";
    EXPECT_TRUE(KitFileUtil::RenameFile(path.c_str(), renamed.c_str()));
    // DeleteFile refuses a folder.
    EXPECT_FALSE(KitFileUtil::DeleteFile(scratch.Path().c_str()));
    EXPECT_TRUE(KitFileUtil::DeleteFile(renamed.c_str()));
    EXPECT_FALSE(KitFileUtil::PathExists(renamed.c_str()));
}

TEST(KitFile, TemporaryFilesAreCreatedExclusivelyForTheOwner)
{
    ScratchFolder scratch;
    KitFile first;
    KitFile second;
    ASSERT_TRUE(first.OpenTempFile(scratch.Path().c_str(), "kfbx"));
    ASSERT_TRUE(second.OpenTempFile(scratch.Path().c_str(), "kfbx"));
    std::string a = first.PathName().ConstChars();
    std::string b = second.PathName().ConstChars();
    // Each call makes a new file named with the given prefix in the folder, with mode bits 0600.
    // It is opened for both writing and reading back. A missing folder fails.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(scratch / "kfbx", 0), 0u);
    struct stat status;
    ASSERT_EQ(::stat(a.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(first.ModeNumber(), 4);
    EXPECT_EQ(first.WriteBytes("data", 4), 4u);
    ASSERT_TRUE(first.SetPosition(0, 0));
    char back[4];
    EXPECT_EQ(first.ReadBytes(back, 4), 4u);
    EXPECT_EQ(std::string(back, 4), "data");
    KitFile nowhere;
    EXPECT_FALSE(nowhere.OpenTempFile((scratch / "missing").c_str(), "kfbx"));
}
