#include "converter/NodeTransform.h"

#include "animation/NodeTransforms.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"

#include <utility>

using namespace kit;

namespace
{

// The Euler angles (degrees) of the turn that makes a camera or a light look along the
// engine's view axis; a camera aimed at a target node is turned otherwise than a free one.
bool CorrectiveRotationOf(FbxNode* node, Vec4d& angles)
{
    // Most nodes have no attribute: one look-up settles them.
    if (!node->DefaultNodeAttribute())
        return false;
    if (node->CameraAttribute())
    {
        angles = node->LookAtTargetNode() ? Vec4d(-90.0, 0.0, 0.0) : Vec4d(0.0, -90.0, -90.0);
        return true;
    }
    if (node->LightAttribute())
    {
        angles = Vec4d(0.0, 0.0, 180.0);
        return true;
    }
    return false;
}

// Rows 0 to 2 of m become r's rotation block times them, so that r applies first, in the
// node's own frame; the translation row stays as it is.
void RotateAxesFirst(const AffineMatrix& r, AffineMatrix& m)
{
    const AffineMatrix original = m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.Element(i, j) = r.Element(i, 0) * original.Element(0, j) +
                              r.Element(i, 1) * original.Element(1, j) +
                              r.Element(i, 2) * original.Element(2, j);
}

} // namespace

NodeCorrection NodeCorrectionOf(FbxNode* node)
{
    NodeCorrection correction;
    Vec4d angles;
    if (CorrectiveRotationOf(node, angles))
    {
        correction.present = true;
        correction.rotation.ReplaceEulerRotation(angles);
    }
    return correction;
}

AffineMatrix NodeTransformAt(FbxNode* node, TimeValue time)
{
    return NodeTransformAt(node, time, NodeCorrectionOf(node));
}

AffineMatrix NodeTransformAt(FbxNode* node, TimeValue time, const NodeCorrection& correction)
{
    AffineMatrix m = NodeTransforms::LocalTransformAt(node, time, kSourcePivotSet, false, false);
    if (correction.present)
        RotateAxesFirst(correction.rotation, m);
    return EngineAxesOf(m);
}

EngineTransform EngineTransformOf(const AffineMatrix& matrix)
{
    const Vec4d translation = matrix.Translation();
    const Vec4d scaling = matrix.Scaling();
    const Quaternion4d rotation = matrix.QuaternionRotation();
    return {Urho3D::Vector3(float(translation.x), float(translation.y), float(translation.z)),
            Urho3D::Quaternion(float(rotation[3]), float(rotation[0]), float(rotation[1]),
                               float(rotation[2])),
            Urho3D::Vector3(float(scaling.x), float(scaling.y), float(scaling.z))};
}

AffineMatrix EngineAxesOf(const AffineMatrix& matrix)
{
    AffineMatrix swapped = matrix;
    for (int j = 0; j < 4; ++j)
        std::swap(swapped.Element(1, j), swapped.Element(2, j));
    for (int i = 0; i < 4; ++i)
        std::swap(swapped.Element(i, 1), swapped.Element(i, 2));
    return swapped;
}

AffineMatrix GeometricTransformOf(const FbxNode* node)
{
    return AffineMatrix(node->GeometricTranslationOf(kSourcePivotSet),
                        node->GeometricRotationOf(kSourcePivotSet),
                        node->GeometricScalingOf(kSourcePivotSet));
}
