// What the axis and unit conversions of a scene need of the layers above the scene: the
// animation layer finds a node's curve nodes and rewrites curve nodes and curves, the geometry
// layer rewrites skin clusters. Each layer installs its part when its services start; a part
// that is not installed leaves that data unconverted.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Matrix4d.h"

namespace kit
{

class ConversionNodeSet;
class FbxNode;
class FbxLight;
class FbxObject;

namespace SceneConversionHooks
{

struct AnimationPart
{
    // Appends the curve nodes of the node's "Lcl Translation", "Lcl Rotation" and "Lcl Scaling"
    // in every animation stack of its scene to the set's three arrays.
    void (*collectCurveNodes)(FbxNode* node, ConversionNodeSet& set);
    // Moves the default values and curves of each curve node's first three channels as the
    // conversion matrix (a signed axis permutation) moves vector components, negating the
    // values, keys and derivatives of the components it negates.
    void (*convertTranslationCurveNodes)(const KitArray<FbxObject*>& curveNodes,
                                         const Matrix4d& conversion);
    // Multiplies the default values, keys and derivatives of each curve node's first three
    // channels by the factor.
    void (*scaleCurveNodes)(const KitArray<FbxObject*>& curveNodes, double factor);
    // Multiplies the light's "Intensity" animation (default values, keys and derivatives) by
    // the factor, in every layer of every animation stack of the node's scene.
    void (*scaleLightIntensityAnimation)(FbxNode* node, FbxLight* light, double factor);
};

void InstallAnimationPart(const AnimationPart& part);
void RemoveAnimationPart();
// Every entry null while the animation layer has not installed its part.
const AnimationPart& Animation();

struct GeometryPart
{
    // For every cluster of every skin of the node's geometry, its transform, link transform
    // and associate transform become matrix x the former one.
    void (*transformSkinClusters)(FbxNode* node, const Matrix4d& matrix);
};

void InstallGeometryPart(const GeometryPart& part);
void RemoveGeometryPart();
// Every entry null while the geometry layer has not installed its part.
const GeometryPart& Geometry();

} // namespace SceneConversionHooks

} // namespace kit
