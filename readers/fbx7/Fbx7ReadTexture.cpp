// File textures and layered textures of the "Objects" section, read as older files write them
// too (TextureRecords), but for the order of the placement values.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "fileio/MediaRecords.h"
#include "fileio/TextureRecords.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"

namespace kit
{

namespace
{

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
    TextureRecords::ReadFileNames(file, texture,
                                  objectOptions_.extractEmbeddedData ? &mediaFiles_ : nullptr);
    TextureRecords::ReadMediaName(file, texture);
    ReadPropertiesWithProgress(&texture);
    TextureRecords::ReadPlacement(file, texture, false);
    return true;
}

bool Fbx7ReaderImpl::ReadLayeredTexture(FbxLayeredTexture& texture)
{
    FieldFile& file = *File();
    file.IntOf("Version", 100);
    TextureRecords::ReadLayerBlendModes(file, texture);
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
