// The stream of encrypted files: 16-byte blocks from a start offset, each decrypted on its own.
#include "fileio/TwofishFileStream.h"
#include "../foundation/ScratchFolder.h"
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kit;

namespace
{

const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
constexpr int64_t kStart = 400;

// Plain bytes whose value tells their offset.
std::string Plain(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// A file of kStart clear bytes, then the plain bytes encrypted block by block (the last block
// zero-padded), optionally cut to a length.
std::string EncryptedFile(const std::string& plain, size_t cutTo = SIZE_MAX)
{
    std::string padded = plain;
    padded.resize((plain.size() + 15) / 16 * 16, '\0');
    Twofish twofish;
    twofish.ScheduleKey(kKey);
    std::string file(kStart, 'H');
    std::string blocks(padded.size(), '\0');
    twofish.EncryptBlocks(reinterpret_cast<const uint8_t*>(padded.data()),
                          reinterpret_cast<uint8_t*>(blocks.data()), int(padded.size() / 16));
    file += blocks;
    return file.substr(0, std::min(cutTo, file.size()));
}

// The file's plain stream, recording where it is sent and how much it is asked to read.
class RecordingStream : public KitStream
{
public:
    int Seek(int64_t offset, int origin) override
    {
        if (origin == 0)
            seeks.push_back(offset);
        return KitStream::Seek(offset, origin);
    }
    uint64_t Read(void* buffer, uint64_t count) override
    {
        reads.push_back(count);
        return KitStream::Read(buffer, count);
    }

    std::vector<int64_t> seeks;
    std::vector<uint64_t> reads;
};

std::string ReadAt(KitStream& stream, int64_t offset, size_t count)
{
    std::string bytes(count, '\0');
    EXPECT_EQ(stream.Seek(offset, 0), 0);
    bytes.resize(stream.Read(bytes.data(), count));
    return bytes;
}

} // namespace

TEST(TwofishFileStream, ReadsDecryptOnlyTheBlocksTheyCover)
{
    const std::string plain = Plain(64);
    const std::string file = EncryptedFile(plain);
    RecordingStream base;
    ASSERT_TRUE(base.OpenMemory(file.data(), file.size()));
    TwofishFileStream stream(kKey, kStart, &base, KitStream::kReading, false);
    base.seeks.clear();
    base.reads.clear();

    // Offset 410 with start 400: bytes 10 to 15 of block 0, then 0 to 13 of block 1 (at 416,
    // read right after block 0 without a seek).
    EXPECT_EQ(ReadAt(stream, 410, 20), plain.substr(10, 20));
    EXPECT_EQ(base.seeks, (std::vector<int64_t>{410, 400}));
    EXPECT_EQ(base.reads, (std::vector<uint64_t>{16, 16}));
    EXPECT_EQ(stream.Tell(), 430);
    // The cached block serves the rest of block 1 without a read.
    base.reads.clear();
    std::string rest(2, '\0');
    EXPECT_EQ(stream.Read(rest.data(), 2), 2u);
    EXPECT_EQ(rest, plain.substr(30, 2));
    EXPECT_TRUE(base.reads.empty());
}

TEST(TwofishFileStream, BlockZeroIsReadFromItsOwnPlaceAfterASeek)
{
    const std::string plain = Plain(64);
    const std::string file = EncryptedFile(plain);
    KitStream base;
    ASSERT_TRUE(base.OpenMemory(file.data(), file.size()));
    TwofishFileStream stream(kKey, kStart, &base, KitStream::kReading, false);
    EXPECT_EQ(ReadAt(stream, kStart + 20, 4), plain.substr(20, 4));
    // The seek leaves the file at 405, not at block 0: it must not pass for a sequential read.
    EXPECT_EQ(ReadAt(stream, kStart + 5, 4), plain.substr(5, 4));
    // A seek that fails has still moved the file (to its end, for origin 2).
    EXPECT_EQ(stream.Seek(-int64_t(file.size()) - 1, 2), -1);
    std::string next(16, '\0');
    EXPECT_EQ(stream.Read(next.data(), next.size()), 16u);
    EXPECT_EQ(next, plain.substr(9, 16));
}

TEST(TwofishFileStream, ReadsEndAtTheLastBlock)
{
    const std::string plain = Plain(40); // three blocks, the last one padded
    const std::string file = EncryptedFile(plain);
    KitStream base;
    ASSERT_TRUE(base.OpenMemory(file.data(), file.size()));
    TwofishFileStream stream(kKey, kStart, &base, KitStream::kReading, false);

    EXPECT_EQ(ReadAt(stream, 440, 100), std::string(plain.substr(40)) + std::string(8, '\0'));
    EXPECT_EQ(ReadAt(stream, 448, 10), "");
    // Origin 2 places the position at the file's size.
    EXPECT_EQ(stream.Seek(0, 2), 0);
    EXPECT_EQ(stream.Tell(), int64_t(file.size()));
    EXPECT_EQ(stream.Seek(-8, 1), 0);
    EXPECT_EQ(stream.Tell(), int64_t(file.size()) - 8);

    // Nothing is decrypted before the start offset; offsets that overflow or go below 0 fail.
    EXPECT_EQ(ReadAt(stream, kStart - 1, 4), "");
    EXPECT_EQ(stream.Seek(INT64_MAX, 1), -1);
    EXPECT_EQ(stream.Seek(-1, 0), -1);
    EXPECT_EQ(stream.Tell(), kStart - 1);
    EXPECT_FALSE(stream.AtEnd());
    EXPECT_EQ(stream.ByteSize(), 0);
}

TEST(TwofishFileStream, CutFilesAndEmptyFilesReadSafely)
{
    const std::string plain = Plain(32);
    // Cut inside block 1: it still counts as a block, its missing bytes decrypt from zeros.
    const std::string cut = EncryptedFile(plain, kStart + 20);
    KitStream base;
    ASSERT_TRUE(base.OpenMemory(cut.data(), cut.size()));
    TwofishFileStream stream(kKey, kStart, &base, KitStream::kReading, false);
    EXPECT_EQ(ReadAt(stream, kStart, 100).size(), 32u);

    // A file that ends at the start offset has no block.
    const std::string bare(kStart, 'H');
    KitStream bareBase;
    ASSERT_TRUE(bareBase.OpenMemory(bare.data(), bare.size()));
    TwofishFileStream none(kKey, kStart, &bareBase, KitStream::kReading, false);
    EXPECT_EQ(ReadAt(none, kStart, 16), "");
}

TEST(TwofishFileStream, ReadLineKeepsTheLineFeed)
{
    const std::string plain = "first line\nsecond\nlast";
    const std::string file = EncryptedFile(plain);
    KitStream base;
    ASSERT_TRUE(base.OpenMemory(file.data(), file.size()));
    TwofishFileStream stream(kKey, kStart, &base, KitStream::kReading, false);
    ASSERT_EQ(stream.Seek(kStart, 0), 0);
    char line[64];
    ASSERT_NE(stream.ReadLine(line, sizeof line, false), nullptr);
    EXPECT_STREQ(line, "first line\n");
    ASSERT_NE(stream.ReadLine(line, 4, false), nullptr);
    EXPECT_STREQ(line, "sec");
    EXPECT_STREQ(stream.ReadLine(line, 1, false), "");
    EXPECT_EQ(stream.ReadLine(line, 0, false), nullptr);
    ASSERT_NE(stream.ReadLine(line, sizeof line, false), nullptr);
    EXPECT_STREQ(line, "ond\n");
    // The last line runs into the zero padding, then the file ends: no line.
    EXPECT_EQ(stream.ReadLine(line, sizeof line, false), nullptr);
}

TEST(TwofishFileStream, WritesEncryptWholeBlocks)
{
    ScratchFolder scratch;
    const std::string path = scratch / "encrypted.bin";
    const std::string plain = Plain(37);
    {
        TwofishFileStream writer(kKey, kStart, nullptr, KitStream::kClosed, false);
        ASSERT_TRUE(writer.OpenCached(path.c_str(), 4, true, 0));
        ASSERT_EQ(writer.Seek(kStart, 0), 0);
        EXPECT_EQ(writer.Write(plain.data(), 5), 5u);
        EXPECT_EQ(writer.Write(plain.data() + 5, 32), 32u);
        EXPECT_TRUE(writer.Close());
    }
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const std::string expected = EncryptedFile(plain);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(written.substr(kStart), expected.substr(kStart));

    TwofishFileStream reader(kKey, kStart, nullptr, KitStream::kClosed, false);
    ASSERT_TRUE(reader.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_EQ(reader.Tell(), kStart);
    EXPECT_EQ(ReadAt(reader, kStart + 3, 34), plain.substr(3));
}
