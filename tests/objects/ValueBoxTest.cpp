/*
 * Checks ValueBox, a holder of one value of a type code that is created from a source value and
 * read and written through type conversion. The tests also cover cloning, codes with no value, and
 * release back to the small-block pool. The last test covers a box initialised in place. Boxes
 * from Create are freed either by Destroy or by the last Release.
 */
#include "objects/ValueBox.h"

#include "foundation/KitString.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ConvertValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kit
{
namespace
{

namespace T = TypeCode;

TEST(ValueBox, ReadsAndWritesThroughTheConversion)
{
    const double initial = 3.75;
    ValueBox* box = ValueBox::Create(&initial, T::Double);
    ASSERT_NE(box, nullptr);
    // A new box starts with a reference count of zero, and the Double box reports 8 bytes and one
    // component.
    EXPECT_EQ(box->RefCount(), 0);
    EXPECT_EQ(box->Code(), T::Double);
    EXPECT_EQ(box->ValueSize(), 8);
    EXPECT_EQ(box->ComponentCount(), 1);

    int32_t integer = 0;
    // Reading 3.75 as an integer gives 3, while reading into a matrix fails.
    EXPECT_TRUE(box->ReadAs(&integer, T::Integer));
    EXPECT_EQ(integer, 3);
    unsigned char matrix[128] = {};
    EXPECT_FALSE(box->ReadAs(matrix, T::Matrix));

    const KitString text("-2.5");
    // Writing a string converts its text, so "-2.5" reads back as the double -2.5.
    EXPECT_TRUE(box->WriteFrom(&text, T::String));
    double value = 0.0;
    EXPECT_TRUE(box->ReadAs(&value, T::Double));
    EXPECT_EQ(value, -2.5);
    ValueBox::Destroy(box);
}

TEST(ValueBox, SameCodeCopiesGiveTheConversionsBytes)
{
    // Values of fixed size read and written in the box's own code are copied by size; each
    // must hold exactly what the general conversion gives.
    for (PropertyTypeCode code :
         {T::Byte, T::UByte, T::Short, T::UShort, T::UInteger, T::LongLong, T::ULongLong, T::Half,
          T::Bool, T::Integer, T::Float, T::Double, T::Double2, T::Double3, T::Double4, T::Matrix,
          T::Enum, T::StringList, T::Time})
    {
        SCOPED_TRACE(code);
        const size_t size = size_t(DataTypeSize(code));
        alignas(16) unsigned char first[128], second[128], converted[128], read[128];
        // Two distinct byte patterns fill the value. Same-code ConvertValue of each gives the
        // reference bytes that both storing and reading must reproduce over the code's size.
        for (size_t i = 0; i < size; ++i)
        {
            first[i] = static_cast<unsigned char>(i * 37 + 11);
            second[i] = static_cast<unsigned char>(i * 53 + 5);
        }
        std::memset(converted, 0, sizeof converted);
        ASSERT_TRUE(ConvertValue(converted, code, first, code));
        ValueBox* box = ValueBox::Create(first, code);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::memcmp(box->Value(), converted, size), 0);
        ASSERT_TRUE(box->ReadAs(read, code));
        EXPECT_EQ(std::memcmp(read, converted, size), 0);

        ASSERT_TRUE(ConvertValue(converted, code, second, code));
        ASSERT_TRUE(box->WriteFrom(second, code));
        EXPECT_EQ(std::memcmp(box->Value(), converted, size), 0);
        ValueBox::Destroy(box);
    }
}

TEST(ValueBox, CloneCopiesOwnedValues)
{
    const KitString text("a property text");
    ValueBox* box = ValueBox::Create(&text, T::String);
    ASSERT_NE(box, nullptr);
    ValueBox* clone = ValueBox::Clone(*box);
    ASSERT_NE(clone, nullptr);
    // The original is destroyed before the clone is read, so the clone must hold its own copy of
    // the string.
    ValueBox::Destroy(box);
    KitString copy;
    EXPECT_TRUE(clone->ReadAs(&copy, T::String));
    EXPECT_STREQ(copy, "a property text");
    ValueBox::Destroy(clone);
}

TEST(ValueBox, ReferencesAreNotCopied)
{
    const uint64_t reference = 0xABCD;
    ValueBox* box = ValueBox::Create(&reference, T::Reference);
    ASSERT_NE(box, nullptr);
    // The reference value is not carried over, and the box holds zero instead.
    EXPECT_EQ(*static_cast<const uint64_t*>(box->Value()), 0u);
    ValueBox::Destroy(box);
}

TEST(ValueBox, CodesWithoutValue)
{
    ValueBox* box = ValueBox::Create(nullptr, T::None);
    ASSERT_NE(box, nullptr);
    // A None box has no storage, so reads and writes fail, and Destroy also accepts null.
    EXPECT_EQ(box->Value(), nullptr);
    int32_t integer = 0;
    EXPECT_FALSE(box->ReadAs(&integer, T::Integer));
    EXPECT_FALSE(box->WriteFrom(&integer, T::Integer));
    ValueBox::Destroy(box);
    ValueBox::Destroy(nullptr);
}

TEST(ValueBox, FreedAtTheLastRelease)
{
    const int64_t outBefore = SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects);
    ValueBox* box = ValueBox::Create(nullptr, T::Double3);
    ASSERT_NE(box, nullptr);
    // Create takes one block from the Objects arena. After two retains, the first release leaves
    // the block out and the second returns it, with no Destroy call.
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects), outBefore + 1);
    box->Retain();
    box->Retain();
    EXPECT_EQ(box->RefCount(), 2);
    box->Release();
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects), outBefore + 1);
    EXPECT_EQ(box->RefCount(), 1);
    box->Release();
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects), outBefore);
}

TEST(ValueBox, InPlaceBox)
{
    const KitString text("held inside a record");
    ValueBox box;
    // The in-place box copies the text into itself, and FreeInPlace releases it and leaves the
    // value null.
    ASSERT_TRUE(box.InitInPlace(&text, T::String));
    KitString copy;
    EXPECT_TRUE(box.ReadAs(&copy, T::String));
    EXPECT_STREQ(copy, "held inside a record");
    box.FreeInPlace();
    EXPECT_EQ(box.Value(), nullptr);
}

} // namespace
} // namespace kit
