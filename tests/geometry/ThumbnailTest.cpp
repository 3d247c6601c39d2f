/*
 * Checks that a thumbnail's image buffer follows its pixel format and size code. The byte count is
 * side × side × 3 for format 0 (RGB) or × 4 for format 1, and size -1 uses the custom width and
 * height. A refused size gives code 0 and no buffer, and a new buffer reads zero at both ends.
 */
#include "geometry/FbxThumbnail.h"

#include "MaterialFixture.h"

#include <climits>

using namespace kit;

TEST_F(MaterialTest, NewThumbnailHasNoImage)
{
    FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(manager, "");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->PixelFormatCode(), FbxThumbnail::kRGB);
    EXPECT_EQ(thumbnail->ImageSizeCode(), 0);
    EXPECT_EQ(thumbnail->ImageByteCount(), 0u);
    EXPECT_EQ(thumbnail->ImageBytes(), nullptr);
    EXPECT_EQ(thumbnail->CustomWidth(), 100);
    EXPECT_EQ(thumbnail->CustomHeight(), 100);
    EXPECT_EQ(manager->FindClassByFileType("Thumbnail", ""), FbxThumbnail::ClassId);
}

TEST_F(MaterialTest, ThumbnailSizesGiveTheirImageBytes)
{
    struct Case
    {
        int format;
        int size;
        int customWidth;
        int customHeight;
        int code;
        size_t bytes;
    };
    // The expected counts are 64² × 3 = 12288, 64² × 4 = 16384, the 100 by 100 custom default × 3
    // = 30000, and 20 × 10 × 4 = 800. Size 32 is refused. A custom side of 1024 is accepted, while
    // 1025, 0 and -5 are refused.
    const Case cases[] = {
        {0, 64, 100, 100, 64, 12288},
        {1, 64, 100, 100, 64, 16384},
        {0, 128, 100, 100, 128, 49152},
        {1, 128, 100, 100, 128, 65536},
        {0, -1, 100, 100, -1, 30000},
        {1, -1, 20, 10, -1, 800},
        {1, 32, 100, 100, 0, 0},
        {0, 0, 100, 100, 0, 0},
        // Custom sides from a file are bounded.
        {1, -1, 1024, 1024, -1, 4194304},
        {1, -1, 1025, 4, 0, 0},
        {1, -1, INT_MAX, INT_MAX, 0, 0},
        {0, -1, 0, 10, 0, 0},
        {0, -1, 10, -5, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.size << " " << c.customWidth
                                        << "x" << c.customHeight);
        FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(manager, "");
        thumbnail->StoreCustomSize(c.customWidth, c.customHeight);
        thumbnail->StorePixelFormat(c.format);
        thumbnail->StoreImageSize(c.size);
        EXPECT_EQ(thumbnail->ImageSizeCode(), c.code);
        ASSERT_EQ(thumbnail->ImageByteCount(), c.bytes);
        if (c.bytes > 0)
        {
            const uint8_t* bytes = thumbnail->ImageBytes();
            EXPECT_EQ(bytes[0], 0);
            EXPECT_EQ(bytes[c.bytes - 1], 0);
        }
    }
}

TEST_F(MaterialTest, ThumbnailFormatChangesKeepTheImageConsistent)
{
    FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(manager, "");
    thumbnail->StoreImageSize(64);
    thumbnail->ImageBytes()[0] = 7;
    // Format 5 is unknown, so both the format and the buffer stay. Switching to RGBA then replaces
    // the buffer with a zeroed one of 16384 bytes.
    thumbnail->StorePixelFormat(5);
    EXPECT_EQ(thumbnail->PixelFormatCode(), FbxThumbnail::kRGB);
    EXPECT_EQ(thumbnail->ImageBytes()[0], 7);

    thumbnail->StorePixelFormat(FbxThumbnail::kRGBA);
    ASSERT_EQ(thumbnail->ImageByteCount(), 16384u);
    EXPECT_EQ(thumbnail->ImageBytes()[0], 0);

    // Setting the size again frees the image; an unknown size leaves none.
    thumbnail->StoreImageSize(7);
    EXPECT_EQ(thumbnail->ImageSizeCode(), 0);
    EXPECT_EQ(thumbnail->ImageBytes(), nullptr);
}
