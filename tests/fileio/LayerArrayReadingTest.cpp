// A record's numbers into layer arrays: one array value (raw or compressed) or a list of single
// values give the same elements; partial tuples at the end are dropped; a corrupt array is
// reported.
#include "fileio/LayerArrayReading.h"
#include "FieldFileFixture.h"
#include "geometry/LayerDataArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// A file whose one "A" record holds what the writer puts in it, with that record selected.
class LayerArrayReadingTest : public ::testing::Test
{
protected:
    // Each call builds a fresh binary file (version 7400) with a single "A" record whose values
    // the callback writes, opens it from memory and selects "A", so a read can start at once. A
    // failed open or select stops the test with the status message.
    void Open(const std::function<void(BinaryFbxWriter&)>& values)
    {
        bytes_ = BinaryFile(7400,
                            [&](BinaryFbxWriter& writer)
                            {
                                writer.Begin("A");
                                values(writer);
                                writer.End();
                            });
        // Reading errors are recorded in status, which the tests check after each read. The second
        // argument is passed as false, as every test here needs.
        file = std::make_unique<FieldFile>(&status, false);
        file->SetVersion7Mode(true);
        ASSERT_TRUE(file->OpenMemory(bytes_.data(), bytes_.size(), nullptr, false, true, nullptr))
            << status.MessageText();
        ASSERT_TRUE(file->SelectField("A"));
    }

    // The elements of an int or double array, as ints.
    static std::vector<int32_t> Ints(const LayerDataArray& array)
    {
        // Double elements are truncated to int, so 42.0 comes back as 42. Every expected value is
        // a whole number, so both element types compare exactly.
        std::vector<int32_t> values;
        for (int32_t i = 0; i < array.Count(); ++i)
        {
            int32_t value = 0;
            double real = 0.0;
            if (array.DataType() == TypeCode::Double)
            {
                EXPECT_TRUE(array.CopyAt(i, &real, TypeCode::Double));
                value = int32_t(real);
            }
            else
                EXPECT_TRUE(array.CopyAt(i, &value, TypeCode::Integer));
            values.push_back(value);
        }
        return values;
    }

    KitStatus status;
    std::unique_ptr<FieldFile> file;

private:
    std::string bytes_;
};

TEST_F(LayerArrayReadingTest, IntsComeFromAnArrayOrSingleValues)
{
    const std::vector<int32_t> expected = {3, -1, 7, 0, 42};
    // The same five ints are written three ways: as a raw array, as a compressed array, and as one
    // single value after another. Every way must read back identically.
    const struct
    {
        const char* what;
        std::function<void(BinaryFbxWriter&)> values;
    } cases[] = {
        {"raw array", [&](BinaryFbxWriter& writer) { writer.IntArray(expected); }},
        {"compressed array", [&](BinaryFbxWriter& writer) { writer.IntArray(expected, true); }},
        {"single values",
         [&](BinaryFbxWriter& writer)
         {
             for (int32_t value : expected)
                 writer.Int(value);
         }},
    };
    for (const auto& c : cases)
    {
        // Each encoding is read into both an integer and a double target, so the reader's
        // conversion between element types is covered too.
        for (PropertyTypeCode type : {TypeCode::Integer, TypeCode::Double})
        {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << int(type));
            // The file is reopened on every pass, so each read starts from a newly selected record
            // and no state carries over from an earlier read.
            Open(c.values);
            LayerDataArray target(type);
            ReadIntsInto(*file, target);
            EXPECT_EQ(Ints(target), expected);
            EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
        }
    }
}

TEST_F(LayerArrayReadingTest, DoubleTuplesDropAPartialLastTuple)
{
    const std::vector<double> doubles = {1, 2, 3, 4, 5, 6, 7};
    // The tuple size is 3. Six doubles make exactly two tuples. Seven make two tuples plus the
    // lone value 7, which is dropped, so the count is 2 either way.
    for (size_t count : {size_t(6), size_t(7)})
    {
        for (bool compress : {false, true})
        {
            SCOPED_TRACE(testing::Message() << count << " doubles, compressed " << compress);
            Open(
                [&](BinaryFbxWriter& writer) {
                    writer.DoubleArray({doubles.begin(), doubles.begin() + count}, compress);
                });
            LayerDataArray target(TypeCode::Double4);
            ReadDoubleTuplesInto(*file, target, 3);
            ASSERT_EQ(target.Count(), 2);
            for (int32_t i = 0; i < 2; ++i)
            {
                // A Double4 target holds each 3-tuple in x, y and z and leaves w at zero.
                const Vec4d point = target.GetVectorAt(i);
                EXPECT_EQ(point.x, doubles[size_t(3 * i)]);
                EXPECT_EQ(point.y, doubles[size_t(3 * i + 1)]);
                EXPECT_EQ(point.z, doubles[size_t(3 * i + 2)]);
                EXPECT_EQ(point.w, 0.0);
            }
        }
    }
}

TEST_F(LayerArrayReadingTest, ACorruptArrayIsReported)
{
    // The stored bytes do not hold the 1000 elements the array announces.
    Open([](BinaryFbxWriter& writer) { writer.ArrayValue('i', 1000, 0, "12345678"); });
    // Reading an array whose stored bytes cannot hold what it announces must set InvalidFile on
    // the status.
    LayerDataArray target(TypeCode::Integer);
    ReadIntsInto(*file, target);
    EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
    // Only an upper bound is checked: at most one element may be left in the target, never the
    // 1000 the array announces.
    EXPECT_LE(target.Count(), 1);
}

} // namespace
