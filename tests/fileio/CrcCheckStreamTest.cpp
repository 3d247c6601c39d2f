// The checksum that may close a binary file: CRC-32/BZIP2 over every byte before it.
#include "fileio/CrcCheckStream.h"
#include "../foundation/ScratchFolder.h"
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace kit;

namespace
{

// The bytes followed by their CRC-32/BZIP2 value, most significant byte first.
std::string WithChecksum(std::string bytes, uint32_t crc)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(crc >> shift);
    return bytes;
}

} // namespace

TEST(CrcCheckStream, ChecksFileEndsAgainstTheResidue)
{
    // CRC-32/BZIP2 of "123456789" is 0xFC891918; the register keeps it uncomplemented.
    const std::string good = WithChecksum("123456789", 0xFC891918);
    KitStream file;
    ASSERT_TRUE(file.OpenMemory(good.data(), good.size()));
    file.Seek(5, 0);
    CrcCheckStream check(0, &file, KitStream::kReading, false);
    EXPECT_EQ(check.ComputeCrc(), CrcCheckStream::kResidue);
    EXPECT_TRUE(check.Matches());
    EXPECT_EQ(file.Tell(), 5) << "the position is kept";

    const std::string bare = "123456789";
    KitStream plain;
    ASSERT_TRUE(plain.OpenMemory(bare.data(), bare.size()));
    EXPECT_EQ(CrcCheckStream(0, &plain, KitStream::kReading, false).ComputeCrc(), ~0xFC891918u);

    for (size_t i = 0; i < good.size(); ++i)
    {
        std::string broken = good;
        broken[i] = char(broken[i] ^ 0x10);
        KitStream brokenFile;
        ASSERT_TRUE(brokenFile.OpenMemory(broken.data(), broken.size()));
        EXPECT_FALSE(CrcCheckStream(0, &brokenFile, KitStream::kReading, false).Matches()) << i;
    }
    // Only a stream open for reading is checked.
    EXPECT_FALSE(CrcCheckStream(0, &file, KitStream::kWriting, false).Matches());
}

TEST(CrcCheckStream, ClosingAWrittenStreamAppendsTheChecksum)
{
    ScratchFolder scratch;
    const std::string path = scratch / "sum.bin";
    auto* file = KitNew<KitStream>();
    ASSERT_TRUE(file->OpenCached(path.c_str(), 4, true, 0));
    CrcCheckStream writer(0, file, KitStream::kWriting, true);
    EXPECT_EQ(writer.Write("123456789", 9), 9u);
    EXPECT_TRUE(writer.Close());

    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written, WithChecksum("123456789", 0xFC891918));
}
