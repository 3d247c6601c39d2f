// Binary arrays: raw and zlib payloads, byte order, and arrays whose fields disagree.
#include "AllocationWatch.h"
#include "ScopeFixture.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{
// Copies the ints' bytes as they lie in memory, four per value, so {1, 2, 3} gives the 12-byte
// payload of a raw int array of count 3.
std::string Bytes(const std::vector<int32_t>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

// One record "A" holding one array value written by the given call.
struct OneArray
{
    // The values are written between Begin("A") and End(), so every value the call adds belongs to
    // record A; the top level is parsed at once, so Values() can look the record up.
    explicit OneArray(const std::function<void(BinaryFbxWriter&)>& write, bool bigEndian = false)
    {
        BinaryFbxWriter::Options options;
        options.bigEndian = bigEndian;
        BinaryFbxWriter file(options);
        file.Begin("A");
        write(file);
        file.End();
        levels = ParsedLevels::Binary(file.Finish(false));
        EXPECT_TRUE(levels->Top().Parse());
    }
    // FirstRecord's result is dereferenced unchecked, so this relies on the parse in the
    // constructor having found A.
    FieldValues Values() { return levels->Top().ValuesOf(*FirstRecord(levels->Top(), "A")); }

    // Owns the parsed file: Values() and the tests that read levels->Bytes() both go through it.
    std::unique_ptr<ParsedLevels> levels;
};
} // namespace

TEST(BinaryArrays, ArrayChecksFollowCountEncodingAndLength)
{
    struct Case
    {
        const char* what;
        uint32_t count;
        uint32_t encoding;
        std::string payload;
        ArrayStatus expected;
    };
    // Twelve bytes match count 3 of 4-byte ints exactly; the 16-byte case adds one element too
    // many and is refused, not cut short.
    const std::string three = Bytes({1, 2, 3});
    const Case cases[] = {
        {"raw, count 3, 12 bytes", 3, 0, three, ArrayStatus::Decoded},
        {"raw, count 3, 16 bytes", 3, 0, three + std::string(4, '\0'), ArrayStatus::Corrupt},
        {"raw, count 0", 0, 0, "", ArrayStatus::Empty},
        {"zlib", 3, 1, BinaryFbxWriter::Compress(three), ArrayStatus::Decoded},
        {"zlib inflating past count x size", 2, 1, BinaryFbxWriter::Compress(three),
         ArrayStatus::Corrupt},
        {"zlib inflating short of count x size", 4, 1, BinaryFbxWriter::Compress(three),
         ArrayStatus::Corrupt},
        {"bytes after the zlib stream", 3, 1, BinaryFbxWriter::Compress(three) + "xy",
         ArrayStatus::Corrupt},
        {"zlib with no payload", 3, 1, "", ArrayStatus::Corrupt},
        {"damaged zlib stream", 3, 1, "garbage!", ArrayStatus::Corrupt},
        {"encoding 2", 3, 2, three, ArrayStatus::Corrupt},
        // Declared sizes beyond what the payload can justify are refused before allocating.
        {"count beyond any inflate ratio", 100000000, 1, BinaryFbxWriter::Compress(three),
         ArrayStatus::Corrupt},
        {"count x size beyond 2^31", 0xFFFFFFFF, 1, BinaryFbxWriter::Compress(three),
         ArrayStatus::Corrupt},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        OneArray array([&](BinaryFbxWriter& file) {
            file.ArrayValue('i', test.count, test.encoding, test.payload);
        });
        // Both outputs start at values no call returns, so the checks below show that every
        // outcome writes them: a refused array still gives a non-null pointer and count 0.
        int32_t count = -1;
        const void* elements = nullptr;
        EXPECT_EQ(array.Values().ArrayAt(0, FieldArrayKind::Int, &count, &elements), test.expected);
        ASSERT_NE(elements, nullptr);
        if (test.expected == ArrayStatus::Decoded)
        {
            ASSERT_EQ(count, 3);
            EXPECT_EQ(static_cast<const int32_t*>(elements)[2], 3);
        }
        else
        {
            EXPECT_EQ(count, 0);
        }
    }
}

TEST(BinaryArrays, AnnouncedSizesAreCheckedBeforeAllocating)
{
    // A stream of a thousand ints announced as far more: beyond any ratio deflate reaches, past
    // 2^31 bytes, and within that ratio, where only inflating the stream shows the claim false.
    std::vector<int32_t> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(i * i);
    const std::string stream = BinaryFbxWriter::Compress(Bytes(values));
    // The largest count whose byte size, count times 4, stays within kMaxInflateRatio of the
    // stream, so the announced size alone cannot refuse it and only inflating shows it false.
    const uint32_t withinRatio = uint32_t(stream.size() * BinaryArray::kMaxInflateRatio / 4);
    // Keeps the claimed size above 256 KiB, so allocating it up front would break the 64 KiB limit
    // checked below.
    ASSERT_GT(withinRatio, 256u * 1024);
    for (uint32_t count : {100000000u, 0x7FFFFFFFu, withinRatio})
    {
        SCOPED_TRACE(count);
        OneArray array([&](BinaryFbxWriter& file) { file.ArrayValue('i', count, 1, stream); });
        // Made after the file is written and parsed, so only the array reads are measured.
        AllocationWatch watch;
        int32_t read;
        const void* elements;
        // Asking only for the count refuses the claim too and reports 0.
        EXPECT_EQ(array.Values().ArrayCountAt(0, FieldArrayKind::Int, &read), ArrayStatus::Corrupt);
        EXPECT_EQ(read, 0);
        EXPECT_EQ(array.Values().ArrayAt(0, FieldArrayKind::Int, &read, &elements),
                  ArrayStatus::Corrupt);
        // No more than the inflater's own state and window.
        EXPECT_LT(watch.LargestRequest(), 64u * 1024);
    }
    // The ASCII form announces 100000000 elements but lists three; it is refused without any
    // allocation of 4096 bytes or more.
    auto ascii = ParsedLevels::Ascii("V: *100000000 {\n a: 1,2,3\n}\n");
    ASSERT_TRUE(ascii->Top().Parse());
    AllocationWatch watch;
    int32_t read;
    const void* elements;
    EXPECT_EQ(ascii->Top().ValuesOf(*FirstRecord(ascii->Top(), "V")).ArrayAt(0, FieldArrayKind::Int,
                                                                          &read, &elements),
              ArrayStatus::Corrupt);
    EXPECT_LT(watch.LargestRequest(), 4096u);
}

// Arrays of one repeated value compress far beyond what a size is believed at: inflating once
// proves their count, and they decode as any other.
TEST(BinaryArrays, StreamsThatProveTheirCountDecodeAtAnyRatio)
{
    // 400000 zero bytes are 100000 ints, and they compress past kTrustedInflateRatio.
    const std::string zeros = BinaryFbxWriter::Compress(std::string(400000, '\0'));
    ASSERT_GT(400000 / zeros.size(), BinaryArray::kTrustedInflateRatio);
    // Only the count whose size is exactly the inflated 400000 bytes decodes; one more or one
    // fewer is refused.
    for (uint32_t count : {100000u, 100001u, 99999u})
    {
        SCOPED_TRACE(count);
        OneArray array([&](BinaryFbxWriter& file) { file.ArrayValue('i', count, 1, zeros); });
        int32_t read;
        const void* elements;
        const ArrayStatus status = array.Values().ArrayAt(0, FieldArrayKind::Int, &read, &elements);
        if (count == 100000)
        {
            ASSERT_EQ(status, ArrayStatus::Decoded);
            ASSERT_EQ(read, 100000);
            EXPECT_EQ(static_cast<const int32_t*>(elements)[99999], 0);
        }
        else
        {
            EXPECT_EQ(status, ArrayStatus::Corrupt);
        }
    }
}

TEST(BinaryArrays, BigEndianElementsAreReversedAndTheEncodingIsNot)
{
    for (bool compress : {false, true})
    {
        OneArray array(
            [&](BinaryFbxWriter& file) {
                file.DoubleArray({1.5, -2.0}, compress).IntArray({0x01020304}, compress);
            },
            true);
        const std::string& bytes = array.levels->Bytes();
        // The encoding word of the first array: letter, count (4), then encoding.
        size_t encoding = 27 + 13 + 1 + 1 + 4;
        // The encoding word reads 1 or 0 in its first byte even in a big-endian file, so it keeps
        // little-endian order while the elements are reversed.
        EXPECT_EQ(bytes.substr(encoding, 4),
                  compress ? std::string("\1\0\0\0", 4) : std::string("\0\0\0\0", 4));
        double doubles[2];
        ASSERT_EQ(array.Values().DecodeArrayAt(0, FieldArrayKind::Double, doubles, 2),
                  ArrayStatus::Decoded);
        EXPECT_EQ(doubles[0], 1.5);
        EXPECT_EQ(doubles[1], -2.0);
        int32_t value;
        ASSERT_EQ(array.Values().DecodeArrayAt(1, FieldArrayKind::Int, &value, 1),
                  ArrayStatus::Decoded);
        // Four distinct bytes, so a wrong byte order would give another value.
        EXPECT_EQ(value, 0x01020304);
    }
}

TEST(BinaryArrays, BooleanBytesAreKeptAsStored)
{
    OneArray array([](BinaryFbxWriter& file) { file.ByteArray('b', {0, 1, 2, 0xff}); });
    int32_t count;
    const void* elements;
    ASSERT_EQ(array.Values().ArrayAt(0, FieldArrayKind::Bool, &count, &elements),
              ArrayStatus::Decoded);
    ASSERT_EQ(count, 4);
    // Bytes 2 and 0xff stay as stored and are not turned into 1.
    EXPECT_EQ(std::memcmp(elements, "\0\1\2\xff", 4), 0);
}

TEST(BinaryArrays, ScalarsAreNotArraysAndCountsComeWithoutDecoding)
{
    OneArray array([](BinaryFbxWriter& file) { file.Int(5).FloatArray({1, 2, 3, 4}, true); });
    int32_t count = -1;
    // Index 0 is a scalar and index 7 lies past the record's two values; both report NotArray.
    EXPECT_EQ(array.Values().ArrayCountAt(0, FieldArrayKind::Int, &count), ArrayStatus::NotArray);
    EXPECT_EQ(array.Values().ArrayCountAt(7, FieldArrayKind::Int, &count), ArrayStatus::NotArray);
    ASSERT_EQ(array.Values().ArrayCountAt(1, FieldArrayKind::Float, &count), ArrayStatus::Decoded);
    EXPECT_EQ(count, 4);
    // A caller buffer of the wrong size is never written.
    float few[2];
    // Four floats are stored but the buffer holds two, so the call refuses before writing.
    EXPECT_EQ(array.Values().DecodeArrayAt(1, FieldArrayKind::Float, few, 2),
              ArrayStatus::NotArray);
}

TEST(BinaryArrays, EachConversionReplacesTheRecordsLastOne)
{
    OneArray array([](BinaryFbxWriter& file) { file.IntArray({1, 2}).IntArray({3, 4, 5}); });
    FieldValues values = array.Values();
    int32_t count;
    const void* first;
    const void* second;
    // After this second conversion only second is read; first is not dereferenced again.
    ASSERT_EQ(values.ArrayAt(0, FieldArrayKind::Int, &count, &first), ArrayStatus::Decoded);
    ASSERT_EQ(values.ArrayAt(1, FieldArrayKind::Int, &count, &second), ArrayStatus::Decoded);
    // The count comes from the latest conversion, the three-element array.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(static_cast<const int32_t*>(second)[2], 5);
}
