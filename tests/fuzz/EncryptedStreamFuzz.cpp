// The checksum and decrypting streams over any file: seeks, reads and line reads of a
// decrypting stream give exactly the bytes of the file's blocks decrypted one by one, and the
// checksum equals a bit-by-bit CRC. The input is a key, a start offset and up to 32 stream
// operations, then the file.

#include "FuzzInput.h"

#include "fileio/CrcCheckStream.h"
#include "fileio/TwofishFileStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kit;

namespace
{

uint32_t BitwiseCrc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes)
    {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// The plain text the stream must give from the start offset on: every block of the file,
// a cut last block completed with zeros, decrypted on its own.
std::string Decrypted(const std::string& file, const uint8_t* key, size_t start)
{
    if (file.size() <= start)
        return std::string();
    std::string blocks = file.substr(start);
    blocks.resize((blocks.size() + 15) / 16 * 16, '\0');
    Twofish twofish;
    twofish.ScheduleKey(key);
    auto* data = reinterpret_cast<uint8_t*>(blocks.data());
    twofish.DecryptBlocks(data, data, int(blocks.size() / 16));
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t key[16];
    for (uint8_t& byte : key)
        byte = input.Take<uint8_t>();
    const size_t start = input.Take<uint16_t>() % 512;
    struct Operation
    {
        uint8_t kind;
        int32_t argument;
    };
    std::vector<Operation> operations(input.Take<uint8_t>() % 33);
    for (Operation& operation : operations)
        operation = {input.Take<uint8_t>(), input.Take<int32_t>()};
    const std::string file = input.Rest();

    KitStream base;
    FUZZ_CHECK(base.OpenMemory(file.data(), file.size()));
    FUZZ_CHECK(CrcCheckStream(0, &base, KitStream::kReading, false).ComputeCrc() ==
               BitwiseCrc(file));

    const std::string plain = Decrypted(file, key, start);
    TwofishFileStream stream(key, start, &base, KitStream::kReading, false);
    int64_t position = stream.Tell();
    char buffer[128];
    for (const Operation& operation : operations)
    {
        const int64_t argument = operation.argument;
        switch (operation.kind % 4)
        {
        case 0:
        case 1:
        {
            const int origin = operation.kind / 4 % 3;
            const int64_t base = origin == 0 ? 0 : origin == 1 ? position : int64_t(file.size());
            const bool moved = stream.Seek(argument, origin) == 0;
            FUZZ_CHECK(moved == (base + argument >= 0));
            if (moved)
                position = base + argument;
            break;
        }
        case 2:
        {
            const uint64_t count = uint64_t(argument) % sizeof buffer;
            const uint64_t got = stream.Read(buffer, count);
            const int64_t at = position - int64_t(start);
            const uint64_t expected = at < 0 || at >= int64_t(plain.size())
                                          ? 0
                                          : std::min<uint64_t>(count, plain.size() - uint64_t(at));
            FUZZ_CHECK(got == expected);
            FUZZ_CHECK(got == 0 || std::memcmp(buffer, plain.data() + at, got) == 0);
            position += int64_t(got);
            break;
        }
        default:
        {
            const int lineSize = int(uint64_t(argument) % sizeof buffer);
            const char* line = stream.ReadLine(buffer, lineSize, false);
            // A line may hold NUL bytes, and a failed one may have consumed some: the stream's
            // position tells how far it read.
            const int64_t consumed = stream.Tell() - position;
            FUZZ_CHECK(consumed >= 0 && consumed <= std::max(lineSize - 1, 0));
            if (line)
            {
                const int64_t at = position - int64_t(start);
                FUZZ_CHECK(line[consumed] == '\0');
                FUZZ_CHECK(consumed == 0 ||
                           std::memcmp(line, plain.data() + at, size_t(consumed)) == 0);
            }
            position += consumed;
            break;
        }
        }
        FUZZ_CHECK(stream.Tell() == position);
    }
    return 0;
}
