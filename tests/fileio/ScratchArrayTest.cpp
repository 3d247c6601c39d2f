// Arrays decoded for a look before they go: small ones without the heap, long ones on it, and
// arrays that are missing, of another kind or corrupt leave the scratch empty.
#include "fileio/ScratchArray.h"
#include "FieldFileFixture.h"
#include "support/FailingHeap.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

std::vector<int32_t> Sequence(int32_t count)
{
    std::vector<int32_t> values(size_t(count), 0);
    std::iota(values.begin(), values.end(), -3);
    return values;
}

// A file whose "A" records hold these arrays, in order, each the one value of its record.
class ScratchArrayTest : public ::testing::Test
{
protected:
    void Open(const std::vector<std::vector<int32_t>>& arrays, bool compress = false)
    {
        bytes_ = BinaryFile(7400,
                            [&](BinaryFbxWriter& writer)
                            {
                                for (const std::vector<int32_t>& values : arrays)
                                    writer.Begin("A").IntArray(values, compress).End();
                            });
        file = std::make_unique<FieldFile>(&status, false);
        file->SetVersion7Mode(true);
        ASSERT_TRUE(file->OpenMemory(bytes_.data(), bytes_.size(), nullptr, false, true, nullptr))
            << status.MessageText();
    }

    // The array of the next "A" record.
    template <class T, int32_t kInline>
    bool DecodeNext(ScratchArray<T, kInline>& scratch, FieldArrayKind kind)
    {
        EXPECT_TRUE(file->SelectField("A"));
        const bool decoded = scratch.Decode(*file, kind);
        file->ReleaseField();
        return decoded;
    }

    template <class T, int32_t kInline>
    static std::vector<T> Elements(const ScratchArray<T, kInline>& scratch)
    {
        return std::vector<T>(scratch.Items(), scratch.Items() + scratch.Count());
    }

    KitStatus status;
    std::unique_ptr<FieldFile> file;

private:
    std::string bytes_;
};

TEST_F(ScratchArrayTest, ArraysOfAnyLengthDecodeWhole)
{
    const std::vector<int32_t> counts = {1, 8, 9, 1000, 3};
    std::vector<std::vector<int32_t>> arrays;
    for (int32_t count : counts)
        arrays.push_back(Sequence(count));
    for (bool compress : {false, true})
    {
        Open(arrays, compress);
        // One scratch through every length: from inline to heap and back.
        ScratchArray<int32_t, 8> scratch;
        for (const std::vector<int32_t>& expected : arrays)
        {
            ASSERT_TRUE(DecodeNext(scratch, FieldArrayKind::Int));
            EXPECT_EQ(Elements(scratch), expected);
        }
        EXPECT_TRUE(status.IsSuccess());
    }
}

TEST_F(ScratchArrayTest, ArraysThatFitInlineTakeNothingFromTheHeap)
{
    Open({Sequence(8), Sequence(9)});
    ScratchArray<int32_t, 8> scratch;
    ASSERT_TRUE(file->SelectField("A"));
    {
        FailingHeap refused(1);
        EXPECT_TRUE(scratch.Decode(*file, FieldArrayKind::Int));
    }
    file->ReleaseField();
    EXPECT_EQ(Elements(scratch), Sequence(8));
    // One more element needs the heap, which refuses: the memory failure is reported.
    ASSERT_TRUE(file->SelectField("A"));
    {
        FailingHeap refused(1);
        EXPECT_FALSE(scratch.Decode(*file, FieldArrayKind::Int));
    }
    EXPECT_TRUE(scratch.IsEmpty());
    EXPECT_EQ(status.Code(), KitStatus::InsufficientMemory);
}

TEST_F(ScratchArrayTest, MissingForeignAndCorruptArraysLeaveItEmpty)
{
    Open({Sequence(4), Sequence(4), {}});
    ScratchArray<int32_t> scratch;
    // Float elements are not read as the record's int elements.
    EXPECT_FALSE(DecodeNext(scratch, FieldArrayKind::Float));
    EXPECT_TRUE(scratch.IsEmpty());
    // Nor are elements of another size.
    ScratchArray<int64_t> wide;
    EXPECT_FALSE(DecodeNext(wide, FieldArrayKind::Int));
    EXPECT_FALSE(DecodeNext(scratch, FieldArrayKind::Int));
    EXPECT_TRUE(scratch.IsEmpty());
    EXPECT_TRUE(status.IsSuccess());

    // An array whose count the stored bytes do not hold is reported as corrupt: raw bytes too
    // few for it, or a stream that inflates to fewer.
    const std::string payloads[][2] = {
        {"raw", "12345678"},
        {"stream", BinaryFbxWriter::Compress("12345678")},
    };
    for (const auto& row : payloads)
    {
        const std::string& name = row[0];
        const std::string& payload = row[1];
        SCOPED_TRACE(name);
        status.Reset();
        const std::string bytes = BinaryFile(
            7400, [&](BinaryFbxWriter& writer)
            { writer.Begin("A").ArrayValue('i', 8, name == std::string("stream"), payload).End(); });
        FieldFile corrupt(&status, false);
        corrupt.SetVersion7Mode(true);
        ASSERT_TRUE(corrupt.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true, nullptr));
        ASSERT_TRUE(corrupt.SelectField("A"));
        EXPECT_FALSE(scratch.Decode(corrupt, FieldArrayKind::Int));
        EXPECT_TRUE(scratch.IsEmpty());
        EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
        EXPECT_TRUE(corrupt.FoundCorrupt());
    }
}

} // namespace
