// The animation half of the scene conversions (axis and unit): finding the curve nodes of a
// node's transform in every animation stack (translations in every layer, rotations and
// scalings in the first), moving and negating translation channels, scaling channels and a
// light's intensity animation. Installed into the scene layer's conversion hooks when the
// animation layer starts.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Matrix4d.h"

namespace kit
{

class ConversionNodeSet;
class FbxAnimCurve;
class FbxNode;
class FbxLight;
class FbxObject;

namespace SceneCurveConversion
{

void Install();
void Remove();

// With a negative factor, every key value and every key's derivatives of the curve are negated
// (one key-change bracket; a curve without keys is left alone). A null curve does nothing.
void NegateCurveKeys(FbxAnimCurve* curve, double factor);

void CollectCurveNodes(FbxNode* node, ConversionNodeSet& set);
void ConvertTranslationCurveNodes(const KitArray<FbxObject*>& curveNodes,
                                  const Matrix4d& conversion);
void ScaleCurveNodes(const KitArray<FbxObject*>& curveNodes, double factor);
void ScaleLightIntensityAnimation(FbxNode* node, FbxLight* light, double factor);

} // namespace SceneCurveConversion

} // namespace kit
