// File textures and layered textures of the "Objects" section.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"
#include "fileio/MediaRecords.h"

#include <cstring>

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

// Alphas above 1 become 1; anything not above 0, NaN included, becomes 0.
double ClampedAlpha(double alpha)
{
    if (!(alpha > 0.0))
        return 0.0;
    return alpha > 1.0 ? 1.0 : alpha;
}

} // namespace

bool Fbx7ReaderImpl::ReadTexture(FbxFileTexture& texture)
{
    FieldFile& file = *File();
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
    if (OptionBool(kExtractEmbeddedDataOption, true))
    {
        KitString beside = MissingFileBesideFbx(file, mediaFiles_, texture.FileName(),
                                                texture.RelativeFileName());
        if (!beside.IsEmptyText())
            texture.StoreFileName(beside);
    }
    if (file.SelectField("Media"))
    {
        texture.StoreMediaName(AfterFirstColons(file.NextString()));
        file.ReleaseField();
    }
    ReadPropertiesWithProgress(&texture);

    // Both pairs and the cropping are taken in the order the file writes them.
    if (file.SelectField("ModelUVTranslation"))
    {
        double u = file.NextDouble();
        double v = file.NextDouble();
        texture.StoreModelUVTranslation(Vec2d(u, v));
        file.ReleaseField();
    }
    if (file.SelectField("ModelUVScaling"))
    {
        double u = file.NextDouble();
        double v = file.NextDouble();
        texture.StoreModelUVScaling(Vec2d(u, v));
        file.ReleaseField();
    }
    if (file.SelectField("Texture_Alpha_Source"))
    {
        texture.StoreAlphaSource(AlphaSourceCode(file.NextString()));
        file.ReleaseField();
    }
    if (file.SelectField("Cropping"))
    {
        int32_t first = file.NextInt();
        int32_t second = file.NextInt();
        int32_t third = file.NextInt();
        int32_t fourth = file.NextInt();
        texture.StoreCropping(first, second, third, fourth);
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::ReadLayeredTexture(FbxLayeredTexture& texture)
{
    FieldFile& file = *File();
    file.IntOf("Version", 100);
    // Without "BlendModes" the texture has no layer entries.
    if (file.SelectField("BlendModes"))
    {
        int count = file.ValueCount();
        if (texture.ResizeLayerInfo(count))
        {
            for (int i = 0; i < count; ++i)
            {
                int32_t mode = file.NextInt();
                texture.StoreLayerBlendMode(i, mode < 0 || mode > kMaxBlendMode ? kDefaultBlendMode
                                                                                : mode);
                texture.StoreLayerAlpha(i, 1.0);
            }
        }
        file.ReleaseField();
    }
    if (file.SelectField("Alphas"))
    {
        int count = file.ValueCount();
        int layers = texture.LayerEntryCount();
        if (count > layers)
        {
            Status().SetFormatted(KitStatus::InvalidParameter,
                                  "Invalid parameter while reading layered texture Alphas");
            count = layers;
        }
        for (int i = 0; i < count; ++i)
            texture.StoreLayerAlpha(i, ClampedAlpha(file.NextDouble()));
        file.ReleaseField();
    }
    return ReadPropertiesWithProgress(&texture);
}

} // namespace kit
