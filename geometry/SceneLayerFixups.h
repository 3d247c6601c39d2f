// The passes the older readers run on a scene once every object and link of the file exists,
// to bring data still in the shape of the file into the shape the rest of the kit expects:
// material and texture layer elements get direct arrays holding the node's own materials and
// textures and index arrays into them (reference mode IndexToDirect), and materials that only
// stand for an external asset give way to plain objects that keep the reference. The passes
// report nothing and are not idempotent: a second run reads converted entries as indices again.
#pragma once

#include <cstdint>

namespace kit
{

class FbxScene;

class SceneLayerFixups
{
public:
    // Every material element of a geometry with a node: Direct elements are filled up from the
    // node's materials; Index and IndexToDirect elements get their indices converted.
    static void RebuildMaterialLayerArrays(FbxScene* scene);
    // The same for the 6.x files, where only Index elements are converted.
    static void RebuildMaterialLayerArraysFbx6(FbxScene* scene);
    // The texture elements of all channels: Index and IndexToDirect elements get their indices
    // converted; Direct elements are filled up from the node's textures on the diffuse channel
    // only.
    static void RebuildTextureLayerArrays(FbxScene* scene);
    static void RebuildTextureChannelArrays(FbxScene* scene, int32_t channelKind);
    // Materials carrying an "ADSKAssetReferenceID" text are replaced, on every node using
    // them, by one plain object of the same name holding that text, and destroyed; geometries
    // that no node uses lose their material elements.
    static void ReplaceAssetReferenceMaterials(FbxScene* scene);
};

} // namespace kit
