// The animation of a geometry's blend-shape channels: the curve of a channel's "DeformPercent"
// in a layer, and the conversion of the shape animation of FBX 5.x files, which animate one
// property per target shape on the geometry, into the channels' curves. They live here rather
// than on FbxGeometry because the geometry's layer cannot see animation layers.
//
// Channels are addressed as FbxGeometry addresses them: bs counts the blend-shape deformers,
// ch the channels within one, a global target index the targets over all of them in order.
#pragma once

#include "foundation/KitStatus.h"

#include <cstdint>

namespace kit
{

class FbxAnimCurve;
class FbxAnimLayer;
class FbxGeometry;
class FbxShape;

class GeometryShapeAnimation
{
public:
    // The curve of the channel's "DeformPercent" in the layer, made when create asks for it.
    // A null layer: code 1, null; a channel out of range: code 4, null.
    static FbxAnimCurve* ShapeChannelCurve(FbxGeometry* geometry, int32_t bs, int32_t ch,
                                           FbxAnimLayer* layer, bool create,
                                           KitStatus* status = nullptr);

    // For a geometry on a node, converts every target's legacy animation in the layer.
    static void ConvertLegacyShapeAnimations(FbxGeometry* geometry, FbxAnimLayer* layer);
    // The 5.x reader animated a property named like the target shape and its "... (Shape)"
    // (or "Shape NN (Shape)") twin: the twin's curves join the channels of the first
    // property's curve node when both have as many channels, and the twin's curve node is
    // destroyed. Meshes are left alone.
    static void ConvertLegacyShapeAnimation(FbxGeometry* geometry, FbxAnimLayer* layer,
                                            int32_t index);

private:
    // The conversion of the target at the global index.
    static void ConvertShapeAnimation(FbxGeometry& geometry, FbxAnimLayer& layer,
                                      const FbxShape& shape, int32_t index);
};

} // namespace kit
