/*
 * Checks the reference-counted byte buffer. Copies share one buffer and count their holders, and a
 * write through WritableData first detaches a shared copy. Sizes that the 32-bit count cannot hold
 * are refused rather than truncated.
 */
#include "foundation/KitBlob.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kit
{
namespace
{

TEST(KitBlob, SharedHandlesCopyOnWrite)
{
    KitBlob a = KitBlob::FromBytes("abc", 3);
    KitBlob b(a);
    EXPECT_EQ(a.Data(), b.Data());
    EXPECT_EQ(a.RefCount(), 2);

    // b shares a's buffer, so WritableData gives b its own copy, and both counts drop to 1.
    auto* bytes = static_cast<char*>(b.WritableData());
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(bytes, a.Data());
    bytes[0] = 'x';
    EXPECT_EQ(std::memcmp(a.Data(), "abc", 3), 0);
    EXPECT_EQ(std::memcmp(b.Data(), "xbc", 3), 0);
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);

    // An unshared buffer is written in place.
    EXPECT_EQ(b.WritableData(), b.Data());
}

TEST(KitBlob, AssignAndRelease)
{
    KitBlob a = KitBlob::FromBytes("abcd", 4);
    KitBlob b = KitBlob::FromBytes("xy", 2);
    b = a;
    EXPECT_EQ(b.Size(), 4);
    EXPECT_EQ(a.RefCount(), 2);
    // Assigning a blob to itself leaves the count at 2. Release empties only this handle.
    b.Assign(b);
    EXPECT_EQ(a.RefCount(), 2);
    b.Release();
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(a.RefCount(), 1);

    // Bytes taken from the blob's own buffer stay readable while it is replaced.
    a.SetBytes(static_cast<const char*>(a.Data()) + 1, 2);
    EXPECT_EQ(a.Size(), 2);
    EXPECT_EQ(std::memcmp(a.Data(), "bc", 2), 0);
}

TEST(KitBlob, SameBytes)
{
    EXPECT_TRUE(KitBlob().SameBytes(KitBlob()));
    EXPECT_TRUE(KitBlob::FromBytes("abc", 3).SameBytes(KitBlob::FromBytes("abc", 3)));
    EXPECT_FALSE(KitBlob::FromBytes("abc", 3).SameBytes(KitBlob::FromBytes("abd", 3)));
    EXPECT_TRUE(KitBlob::FromBytes("abc", 3).DiffersFrom(KitBlob::FromBytes("ab", 2)));
}

TEST(KitBlob, SizesOutsideTheCountAreRefused)
{
    EXPECT_EQ(KitBlob(0).Size(), 0);
    // A negative size gives no buffer.
    EXPECT_EQ(KitBlob(-5).Data(), nullptr);
    EXPECT_EQ(KitBlob(7).Size(), 7);

    // A size that the 32-bit count cannot hold must not wrap into a small buffer.
    KitBlob huge(int64_t(1) << 31);
    EXPECT_EQ(huge.Size(), 0);
    EXPECT_EQ(huge.Data(), nullptr);
    // 2^32+3 would wrap to 3 in 32 bits; it yields size 0 instead.
    KitBlob wrapped((int64_t(1) << 32) + 3);
    EXPECT_EQ(wrapped.Size(), 0);

    KitBlob blob = KitBlob::FromBytes("abc", 3);
    char byte = 0;
    // A refused SetBytes empties the blob rather than keeping "abc", while a zero count succeeds.
    EXPECT_FALSE(blob.SetBytes(&byte, int64_t(1) << 31));
    EXPECT_EQ(blob.Size(), 0);
    EXPECT_TRUE(blob.SetBytes(&byte, 0));
}

} // namespace
} // namespace kit
