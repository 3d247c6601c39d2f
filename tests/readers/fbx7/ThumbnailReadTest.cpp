/*
 * Checks how a thumbnail's ImageData record becomes the image buffer of the thumbnail read from a
 * binary 7400 file. ThumbnailReadTest::ReadThumbnail writes the file in memory and reads it back,
 * returning the object of id 50. When a width is given, the file also carries a Thumbnail class
 * template holding CustomWidth and CustomHeight. Each test compares ImageByteCount, ImageBytes and
 * ImageSizeCode with the size that the format and size fields imply. Short data is padded with
 * zeros and long data is cut to the image, while custom sizes out of bounds or unknown size codes
 * leave no image.
 */
#include "Fbx7ReadFixture.h"

#include "geometry/FbxThumbnail.h"

#include <algorithm>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

class ThumbnailReadTest : public Fbx7ReadTest
{
protected:
    // Reads one thumbnail of id 50; the template of the thumbnail class, when given, sets its
    // custom size first.
    FbxThumbnail* ReadThumbnail(int format, int size, const std::string& image,
                                int templateWidth = 0, int templateHeight = 0)
    {
        bool read = ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            writer.Begin("Definitions");
            writer.Begin("ObjectType").String("Thumbnail");
            // The template, with both custom sizes, is written only for a nonzero width; a zero
            // width writes no template even when a height is given.
            if (templateWidth != 0)
            {
                writer.Begin("PropertyTemplate").String("FbxThumbnail");
                writer.Begin("Properties70");
                BeginP(writer, "CustomWidth", "int", "Integer", "").Int(templateWidth).End();
                BeginP(writer, "CustomHeight", "int", "Integer", "").Int(templateHeight).End();
                writer.End();
                writer.End();
            }
            writer.End();
            writer.End();
            writer.Begin("Objects");
            BeginObject(writer, "Thumbnail", 50, "", "Thumbnail", "");
            writer.Begin("Version").Int(100).End();
            writer.Begin("Format").Int(format).End();
            writer.Begin("Size").Int(size).End();
            writer.Begin("ImageEncoding").Int(0).End();
            writer.Begin("ImageData").Raw(image).End();
            writer.End();
            writer.End();
        });
        // ASSERT macros cannot be used in a function that returns a value, so a failed read is
        // only reported here; the callers then stop on the returned pointer with ASSERT_NE.
        EXPECT_TRUE(read) << status.MessageText();
        return ObjectAs<FbxThumbnail>(ObjectById(50));
    }
};

} // namespace

TEST_F(ThumbnailReadTest, ImageDataFillsTheImageAndZeroesTheRest)
{
    FbxThumbnail* thumbnail = ReadThumbnail(1, 64, std::string(100, '\x7f'));
    ASSERT_NE(thumbnail, nullptr);
    // 16384 is 64 × 64 × 4. The file gave 100 bytes, so the test expects those 100 bytes followed
    // by 16284 zeros.
    ASSERT_EQ(thumbnail->ImageByteCount(), 16384u);
    const uint8_t* bytes = thumbnail->ImageBytes();
    EXPECT_EQ(std::count(bytes, bytes + 100, 0x7f), 100);
    EXPECT_EQ(std::count(bytes + 100, bytes + 16384, 0), 16384 - 100);
}

TEST_F(ThumbnailReadTest, ImageDataBeyondTheImageIsNotCopied)
{
    FbxThumbnail* thumbnail = ReadThumbnail(0, 64, std::string(20000, '\x01'));
    ASSERT_NE(thumbnail, nullptr);
    // 12288 is 64 × 64 × 3: of the 20000 bytes in the file, only that many reach the buffer, each
    // of them 0x01.
    ASSERT_EQ(thumbnail->ImageByteCount(), 12288u);
    EXPECT_EQ(std::count(thumbnail->ImageBytes(), thumbnail->ImageBytes() + 12288, 1), 12288);
}

TEST_F(ThumbnailReadTest, CustomSizesComeFromTheTemplateWithinBounds)
{
    FbxThumbnail* thumbnail = ReadThumbnail(1, -1, "abc", 20, 10);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->ImageSizeCode(), -1);
    // 800 is 20 × 10 × 4: the template's width and height at the same 4 bytes per pixel that 16384
    // gives for 64 × 64 in format 1. The three bytes given fill only the start of it.
    EXPECT_EQ(thumbnail->ImageByteCount(), 800u);

    // A size no thumbnail has would allocate gigabytes: no image.
    thumbnail = ReadThumbnail(1, -1, "abc", 1 << 20, 1 << 20);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->ImageSizeCode(), 0);
    EXPECT_EQ(thumbnail->ImageByteCount(), 0u);

    // Unknown sizes leave no image either.
    thumbnail = ReadThumbnail(0, 32, "abc");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->ImageBytes(), nullptr);
}
