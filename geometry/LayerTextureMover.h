// Moves the textures that older files (5.x and 6.x) attach to geometry layers onto materials,
// where the rest of the kit looks for them: every node with a geometry gets new materials (clones
// of its own) carrying the layers' textures on the properties of their channels, textures that
// several layers put on one channel are stacked into layered textures, UV sets are named and
// given to the textures, and the texture elements leave the layers. Materials that no node uses
// afterwards are destroyed. A mover runs once on a scene, right after the scene fix-ups.
//
// Polygons whose records (material, material index, texture and blend mode per channel) are
// equal share one new material; records are walked in the order they were first met, so two runs
// over equal scenes assign equal materials. A layered texture is made once per combination of
// layers; layered textures that came from the file are used as they are, never extended or
// destroyed.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/LayerElementKind.h"

#include <cstdint>
#include <memory>

namespace kit
{

class FbxLayerContainer;
class FbxLayeredTexture;
class FbxMesh;
class FbxNode;
class FbxObjectManager;
class FbxScene;
class FbxSurfaceMaterial;
class FbxTexture;
class MeshLayer;

class LayerTextureMover
{
public:
    // The default material stands for polygons whose material index is -1; null makes one named
    // "DefaultMaterial" on first need, which stays in the manager.
    LayerTextureMover(FbxObjectManager* manager, FbxSurfaceMaterial* defaultMaterial);
    ~LayerTextureMover();
    LayerTextureMover(const LayerTextureMover&) = delete;
    LayerTextureMover& operator=(const LayerTextureMover&) = delete;

    // True when every node with a geometry was converted; a refused node keeps its materials
    // and texture elements.
    bool LayerTexturesToMaterials(FbxScene* scene);
    // False for a null node, one without geometry, or a geometry whose layers fail the check.
    bool ConvertNode(FbxNode* node);

    // The material the polygon of the layer uses: by the material element's index array
    // (IndexToDirect; -1 gives the default material) or by polygon (Direct); null without an
    // element and for Index mode.
    FbxSurfaceMaterial* PolygonMaterial(int32_t polygon, const MeshLayer* layer,
                                        const FbxNode* node);
    // The node material index the polygon of the layer uses: the index array's entry
    // (IndexToDirect; -1 outside it) or the polygon (Direct); -1 without an element or node and
    // for Index mode.
    static int32_t PolygonMaterialIndex(int32_t polygon, const MeshLayer* layer,
                                        const FbxNode* node);
    // Layer-element blend modes 0 to 30 are the layered texture's; anything else is 5.
    static int32_t MapLayerBlendMode(int32_t mode);

    struct MaterialRecord
    {
        FbxSurfaceMaterial* material;
        int32_t materialIndex;
        FbxTexture* textures[LayerKind::ChannelCount];
        int32_t blendModes[LayerKind::ChannelCount];

        bool operator==(const MaterialRecord& other) const;
    };

private:
    class RecordTable;
    class LayeredTextureSet;
    class StackTable;
    class PassRecords;

    bool ConvertAttribute(FbxNode& node, FbxLayerContainer& geometry);
    void AddDefaultMaterial(FbxNode& node, FbxLayerContainer& geometry);
    bool CheckLayers(const FbxNode& node, FbxLayerContainer& geometry) const;
    void ConvertPass(int32_t pass, FbxNode& node, FbxLayerContainer& geometry,
                     RecordTable& records, PassRecords& passRecords, int& layeredCount);
    void FinishRecord(PassRecords& passRecords, int& layeredCount);
    FbxLayeredTexture* LayeredTextureFor(const PassRecords& passRecords, int channel,
                                         int& layeredCount);
    void ConnectNewMaterials(FbxNode& node, FbxLayerContainer& geometry,
                             const RecordTable& records);
    FbxSurfaceMaterial* MaterialForRecord(const MaterialRecord& record);
    static void MoveTexturesOut(FbxNode& node, FbxLayerContainer& geometry, int32_t layerCount);
    FbxSurfaceMaterial* DefaultMaterial();

    FbxObjectManager* manager_;
    FbxSurfaceMaterial* defaultMaterial_;
    std::unique_ptr<RecordTable> materials_;
    std::unique_ptr<LayeredTextureSet> layeredTextures_;
    std::unique_ptr<StackTable> stacks_;
};

} // namespace kit
