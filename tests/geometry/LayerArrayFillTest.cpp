/*
 * Exercises the bulk fills of LayerDataArray: the copying AssignDoubleTuples, AssignValues and
 * AssignColors, and the in-place FillDoubleTuples and FillValues, which hand the array's own block
 * to a decoder callback. Each case fills an array and then checks Count, Status, the lock state
 * and the raw bytes read through Stored. Each failing call is checked for the status it leaves:
 * NoData for bad counts or widths, TypeMismatch for a wrong element type, WriteRefused under a
 * read lock, and ConversionFailed when the decoder reports failure.
 */
#include "geometry/LayerDataArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace kit;

namespace
{
// Reads the block without a lock or a conversion, so T must match the element layout exactly; for
// a Double4 array that is four doubles, 32 bytes, per element.
template <class T> const T* Stored(const LayerDataArray& array)
{
    return reinterpret_cast<const T*>(array.Buffer()->Data());
}
} // namespace

TEST(LayerArrayFill, TriplesBecomeVectorsWithZeroW)
{
    LayerDataArray normals(TypeCode::Double4);
    const double values[] = {1, 2, 3, 4, 5, 6, 7}; // the partial tuple at the end is ignored
    // With tuple size 3, seven values give 7 / 3 = 2 whole tuples, so Count is 2, and each triple
    // is widened to four doubles with a zero fourth component.
    ASSERT_TRUE(normals.AssignDoubleTuples(values, 7, 3));
    EXPECT_EQ(normals.Status(), LayerArrayStatus::Success);
    ASSERT_EQ(normals.Count(), 2);
    const Vec4d* stored = Stored<Vec4d>(normals);
    const double expected[] = {1, 2, 3, 0, 4, 5, 6, 0};
    // The comparison covers both elements, 8 doubles or 64 bytes, so the zero components are
    // checked as well as the copied values.
    EXPECT_EQ(std::memcmp(stored, expected, sizeof(expected)), 0);
    // A fill leaves no lock behind once it returns.
    EXPECT_FALSE(normals.IsLocked());
}

TEST(LayerArrayFill, TuplesOfOtherWidths)
{
    const double values[] = {0.5, 0.25, 0.75, 1.0};
    LayerDataArray uvs(TypeCode::Double2);
    // Four values in pairs make two Vec2d elements; element 1 holds the second pair.
    ASSERT_TRUE(uvs.AssignDoubleTuples(values, 4, 2));
    EXPECT_EQ(uvs.GetVector2At(1), Vec2d(0.75, 1.0));

    LayerDataArray creases(TypeCode::Double);
    // With tuple size 1, each value fills one Double element, so four values give a count of 4.
    ASSERT_TRUE(creases.AssignDoubleTuples(values, 4, 1));
    EXPECT_EQ(creases.Count(), 4);

    LayerDataArray wide(TypeCode::Double4);
    // When the tuple size equals the element width, the values are stored as they are, without
    // padding.
    ASSERT_TRUE(wide.AssignDoubleTuples(values, 4, 4));
    EXPECT_EQ(wide.GetVectorAt(0), Vec4d(0.5, 0.25, 0.75, 1.0));

    EXPECT_FALSE(uvs.AssignDoubleTuples(values, 4, 3)); // wider than the element
    // A tuple wider than the element is reported as NoData, not TypeMismatch: the element type
    // accepts doubles, but the width does not fit.
    EXPECT_EQ(uvs.Status(), LayerArrayStatus::NoData);
    LayerDataArray ints(TypeCode::Integer);
    // An Integer array refuses double tuples on type, whatever the tuple width.
    EXPECT_FALSE(ints.AssignDoubleTuples(values, 4, 1));
    EXPECT_EQ(ints.Status(), LayerArrayStatus::TypeMismatch);
}

TEST(LayerArrayFill, SameTypeValuesAreCopiedAndReplaceTheOldOnes)
{
    LayerDataArray indices(TypeCode::Integer);
    const int32_t first[] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(indices.AssignValues(first, 9, TypeCode::Integer));
    const int32_t values[] = {3, -1, 7};
    // The second assignment replaces all nine values and shrinks the room to fit: three ints need
    // only one block of four elements, where nine needed three.
    ASSERT_TRUE(indices.AssignValues(values, 3, TypeCode::Integer));
    ASSERT_EQ(indices.Count(), 3);
    EXPECT_EQ(indices.Buffer()->CapacityBlocks(), 1);
    EXPECT_EQ(std::memcmp(indices.Buffer()->Data(), values, sizeof(values)), 0);

    // A null source is accepted only with a count of 0, which empties the array; a null source
    // with a positive count, or any negative count, is refused.
    ASSERT_TRUE(indices.AssignValues(nullptr, 0, TypeCode::Integer));
    EXPECT_EQ(indices.Count(), 0);
    EXPECT_FALSE(indices.AssignValues(nullptr, 2, TypeCode::Integer));
    EXPECT_FALSE(indices.AssignValues(values, -1, TypeCode::Integer));
}

TEST(LayerArrayFill, ScalarConversions)
{
    const uint8_t flags[] = {0, 1, 7};
    LayerDataArray smoothing(TypeCode::Integer);
    // Bool bytes converted into Integer elements: the byte 7 reads back as 1, so any nonzero byte
    // becomes 1.
    ASSERT_TRUE(smoothing.AssignValues(flags, 3, TypeCode::Bool));
    int32_t value = -1;
    smoothing.CopyAt(2, &value, TypeCode::Integer);
    EXPECT_EQ(value, 1);

    // Any byte of a file's bool array is stored as 0 or 1.
    LayerDataArray holes(TypeCode::Bool);
    ASSERT_TRUE(holes.AssignValues(flags, 3, TypeCode::Bool));
    EXPECT_EQ(Stored<uint8_t>(holes)[2], 1);

    const double doubles[] = {2.9, -2.9, std::numeric_limits<double>::quiet_NaN(), 1e20, -1e20};
    LayerDataArray ints(TypeCode::Integer);
    // Double to Integer truncates toward zero (2.9 gives 2, -2.9 gives -2), turns NaN into 0 and
    // saturates out-of-range values at INT32_MAX and INT32_MIN instead of wrapping.
    ASSERT_TRUE(ints.AssignValues(doubles, 5, TypeCode::Double));
    const int32_t* stored = Stored<int32_t>(ints);
    EXPECT_EQ(std::vector<int32_t>(stored, stored + 5),
              (std::vector<int32_t>{2, -2, 0, INT32_MAX, INT32_MIN}));

    const int32_t integers[] = {1, -4};
    LayerDataArray floats(TypeCode::Float);
    // Integer values converted into Float elements keep their value exactly, for example -4
    // becomes -4.0f.
    ASSERT_TRUE(floats.AssignValues(integers, 2, TypeCode::Integer));
    EXPECT_EQ(Stored<float>(floats)[1], -4.0f);

    LayerDataArray vectors(TypeCode::Double4);
    // Scalar conversions do not reach vector elements: an Integer source into a Double4 array is a
    // TypeMismatch.
    EXPECT_FALSE(vectors.AssignValues(integers, 2, TypeCode::Integer));
    EXPECT_EQ(vectors.Status(), LayerArrayStatus::TypeMismatch);
}

TEST(LayerArrayFill, ColoursAreClamped)
{
    const double rgba[] = {0.5, 2.0, -1.0, 1.5, 0.1, 0.2, 0.3, 0.4};
    LayerDataArray colours(TypeCode::Double4);
    // Eight doubles make two RGBA elements, and each channel is clamped to [0, 1]: 2.0 and 1.5
    // become 1.0, -1.0 becomes 0.0, while 0.5 and 0.4 pass unchanged.
    ASSERT_TRUE(colours.AssignColors(rgba, 8));
    const Color4d* stored = Stored<Color4d>(colours);
    EXPECT_EQ(stored[0].r, 0.5);
    EXPECT_EQ(stored[0].g, 1.0);
    EXPECT_EQ(stored[0].b, 0.0);
    EXPECT_EQ(stored[0].a, 1.0);
    EXPECT_EQ(stored[1].a, 0.4);
}

TEST(LayerArrayFill, FillIsRefusedWhileRead)
{
    LayerDataArray array(TypeCode::Integer);
    const int32_t values[] = {1, 2};
    ASSERT_TRUE(array.AssignValues(values, 2, TypeCode::Integer));
    // A read lock taken with LockData blocks every fill until ReleaseData; the refused assignment
    // keeps the two old values, so Count is still 2 after the release.
    void* reading = array.LockData(kReadAccess, TypeCode::Integer);
    const int32_t others[] = {5, 6, 7};
    EXPECT_FALSE(array.AssignValues(others, 3, TypeCode::Integer));
    EXPECT_EQ(array.Status(), LayerArrayStatus::WriteRefused);
    array.ReleaseData(reading, TypeCode::Integer);
    EXPECT_EQ(array.Count(), 2);
}

// A decoder writing packed tuples into the array's own block: every width and tuple size gives
// what the copying fill gives, across enough elements that the spread passes over itself.
TEST(LayerArrayFill, DecodedTuplesAreSpreadInPlace)
{
    // 3 x 257 = 771 packed doubles, more than any case below reads.
    std::vector<double> packed(3 * 257);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = double(i) + 0.5;
    // decoder(n) builds a callback that copies n packed doubles into whatever place the array
    // gives it and reports success, as a file decoder writing straight into the array's block
    // would.
    const auto decoder = [&](size_t valueCount)
    {
        return [&packed, valueCount](void* place)
        {
            std::memcpy(place, packed.data(), valueCount * sizeof(double));
            return true;
        };
    };
    // The cases pair each element width with tuple sizes from 1 up to that width, so narrow tuples
    // must be spread into wider elements.
    const struct
    {
        PropertyTypeCode type;
        int32_t tupleSize;
    } cases[] = {{TypeCode::Double4, 3}, {TypeCode::Double4, 1}, {TypeCode::Double2, 2},
                 {TypeCode::Double2, 1}, {TypeCode::Double, 1},  {TypeCode::Double4, 4}};
    for (const auto& c : cases)
    {
        // Rounds 256 down to whole tuples: for tuple size 3 that is 256 / 3 = 85 tuples, or 255
        // values; for sizes 1, 2 and 4 it stays 256.
        const size_t valueCount = 256 / size_t(c.tupleSize) * size_t(c.tupleSize);
        LayerDataArray copied(c.type);
        ASSERT_TRUE(copied.AssignDoubleTuples(packed.data(), valueCount, c.tupleSize));
        LayerDataArray filled(c.type);
        // The packed values take less room than the spread elements, so while they are spread,
        // source and destination overlap in the same block; matching the copying fill byte for
        // byte shows that no value was overwritten before it was read.
        ASSERT_TRUE(filled.FillDoubleTuples(int32_t(valueCount), c.tupleSize, decoder(valueCount)));
        EXPECT_EQ(filled.Status(), LayerArrayStatus::Success);
        ASSERT_EQ(filled.Count(), copied.Count());
        // Compares Count times the element size, for example 85 x 32 = 2720 bytes for triples in
        // Double4.
        EXPECT_EQ(std::memcmp(filled.Buffer()->Data(), copied.Buffer()->Data(),
                              size_t(copied.Count()) * size_t(DataTypeSize(c.type))),
                  0)
            << "type " << int(c.type) << " tuple " << c.tupleSize;
        EXPECT_FALSE(filled.IsLocked());
    }

    LayerDataArray indices(TypeCode::Integer);
    const int32_t values[] = {4, -1, 2};
    // For Integer values the element and the value are the same size, so the decoder's bytes are
    // the final values and no spreading takes place.
    ASSERT_TRUE(indices.FillValues(3, [&](void* place)
                                   {
                                       std::memcpy(place, values, sizeof(values));
                                       return true;
                                   }));
    ASSERT_EQ(indices.Count(), 3);
    EXPECT_EQ(std::memcmp(indices.Buffer()->Data(), values, sizeof(values)), 0);
}

TEST(LayerArrayFill, AFailedDecodeLeavesTheArrayEmptyAndOddCountsAreRefusedBeforeDecoding)
{
    LayerDataArray normals(TypeCode::Double4);
    const double values[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(normals.AssignDoubleTuples(values, 6, 3));
    // A decoder that reports failure makes the fill fail with ConversionFailed, and the array ends
    // at count 0, so the two normals assigned before are gone rather than restored; no lock
    // remains.
    EXPECT_FALSE(normals.FillDoubleTuples(6, 3, [](void*) { return false; }));
    EXPECT_EQ(normals.Status(), LayerArrayStatus::ConversionFailed);
    EXPECT_EQ(normals.Count(), 0);
    EXPECT_FALSE(normals.IsLocked());

    bool decoded = false;
    const auto decoder = [&](void*) { return decoded = true; };
    // Each of these fills is refused before the decoder runs: 7 values leave a partial triple, 0
    // values are refused, and a width of 5 exceeds the four doubles of a Double4.
    EXPECT_FALSE(normals.FillDoubleTuples(7, 3, decoder)); // a partial tuple
    EXPECT_FALSE(normals.FillDoubleTuples(0, 3, decoder));
    EXPECT_FALSE(normals.FillDoubleTuples(5, 5, decoder)); // wider than the element
    EXPECT_EQ(normals.Status(), LayerArrayStatus::NoData);
    LayerDataArray ints(TypeCode::Integer);
    EXPECT_FALSE(ints.FillDoubleTuples(3, 3, decoder));
    EXPECT_EQ(ints.Status(), LayerArrayStatus::TypeMismatch);
    // None of the four refused fills called the decoder, so a refusal never leaves a half-decoded
    // block.
    EXPECT_FALSE(decoded);
}
