#include "fileio/TextureRecords.h"

#include "fileio/FieldFile.h"
#include "fileio/MediaRecords.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"

#include <cstring>
#include <utility>

namespace kit
{

namespace
{

// Layer blend modes number 0 to 30; anything else reads as the default mode.
constexpr int kMaxBlendMode = 30;
constexpr int kDefaultBlendMode = 5;

const char* AfterFirstColons(const char* text)
{
    const char* colons = std::strstr(text, "::");
    return colons ? colons + 2 : text;
}

int AlphaSourceCode(const char* text)
{
    if (std::strcmp(text, "RGB_Intensity") == 0)
        return 1;
    if (std::strcmp(text, "Alpha_Black") == 0)
        return 2;
    return 0;
}

// The selected record's two values, the other way round when reversed.
Vec2d PairOf(FieldFile& file, bool reversed)
{
    double first = file.NextDouble();
    double second = file.NextDouble();
    if (reversed)
        std::swap(first, second);
    return Vec2d(first, second);
}

} // namespace

namespace TextureRecords
{

void ReadFileNames(FieldFile& file, FbxFileTexture& texture, FilePresence* beside)
{
    if (file.SelectField("TextureName"))
    {
        texture.AssignName(AfterFirstColons(file.NextString()));
        file.ReleaseField();
    }
    if (file.SelectField("FileName"))
    {
        texture.StoreFileName(file.NextString());
        file.ReleaseField();
    }
    if (file.SelectField("RelativeFilename"))
    {
        texture.StoreRelativeFileName(file.NextString());
        file.ReleaseField();
    }
    if (beside)
    {
        KitString found =
            MissingFileBesideFbx(file, *beside, texture.FileName(), texture.RelativeFileName());
        if (!found.IsEmptyText())
            texture.StoreFileName(found);
    }
}

void ReadMediaName(FieldFile& file, FbxFileTexture& texture)
{
    if (file.SelectField("Media"))
    {
        texture.StoreMediaName(AfterFirstColons(file.NextString()));
        file.ReleaseField();
    }
}

void ReadPlacement(FieldFile& file, FbxTexture& texture, bool reversed)
{
    if (file.SelectField("ModelUVTranslation"))
    {
        texture.StoreModelUVTranslation(PairOf(file, reversed));
        file.ReleaseField();
    }
    if (file.SelectField("ModelUVScaling"))
    {
        texture.StoreModelUVScaling(PairOf(file, reversed));
        file.ReleaseField();
    }
    if (file.SelectField("Texture_Alpha_Source"))
    {
        texture.StoreAlphaSource(AlphaSourceCode(file.NextString()));
        file.ReleaseField();
    }
    if (file.SelectField("Cropping"))
    {
        int32_t sides[4];
        for (int32_t& side : sides)
            side = file.NextInt();
        if (reversed)
            texture.StoreCropping(sides[3], sides[2], sides[1], sides[0]);
        else
            texture.StoreCropping(sides[0], sides[1], sides[2], sides[3]);
        file.ReleaseField();
    }
}

void ReadLayerBlendModes(FieldFile& file, FbxLayeredTexture& texture)
{
    if (!file.SelectField("BlendModes"))
        return;
    int count = file.ValueCount();
    if (texture.ResizeLayerInfo(count))
        for (int i = 0; i < count; ++i)
        {
            int32_t mode = file.NextInt();
            texture.StoreLayerBlendMode(i, mode < 0 || mode > kMaxBlendMode ? kDefaultBlendMode
                                                                            : mode);
            texture.StoreLayerAlpha(i, 1.0);
        }
    file.ReleaseField();
}

} // namespace TextureRecords

} // namespace kit
