/*
 * For each layered texture in the scene, passes the alpha of the texture connected at source index
 * i of its root property to layer i.
 */
#include "fileio/LayeredTextureAlphas.h"

#include "geometry/FbxLayeredTexture.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxScene.h"

namespace kit
{

void CopyTextureAlphasToLayers(FbxScene& scene)
{
    const ObjectFilter textures = ObjectFilter::ForClass(FbxTexture::ClassId);
    for (int t = 0, count = scene.CountTextures<FbxLayeredTexture>(); t < count; ++t)
    {
        FbxLayeredTexture* layered = scene.TextureAt<FbxLayeredTexture>(t);
        const PropertyRef& root = layered->RootProperty();
        for (int i = 0, layers = root.SourceObjectCountOf(textures); i < layers; ++i)
        {
            // The static_cast relies on the filter, which only admits FbxTexture objects.
            auto* texture = static_cast<FbxTexture*>(root.SourceObjectOfAt(textures, i));
            layered->StoreLayerAlpha(i, texture->AlphaValue());
        }
    }
}

} // namespace kit
