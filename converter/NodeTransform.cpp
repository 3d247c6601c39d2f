#include "converter/NodeTransform.h"

#include "animation/NodeTransforms.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"

#include <cmath>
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

// The rotation of a matrix one of whose axes has length 0 (a scale of 0 hides a node): that
// axis has no direction to divide out, so the rotation comes from the axes left, completed to a
// right-handed basis. One lost axis is the cross product of the other two, which gives the
// node's own rotation; a single axis left is completed by the unit axes, orthogonalised; no
// axis left gives no turn. The result rebuilds the matrix with the scale of 0.
Quaternion4d RotationOfFlattened(const AffineMatrix& matrix)
{
    Vec4d axes[3];
    int kept[3];
    int keptCount = 0;
    for (int i = 0; i < 3; ++i)
    {
        axes[i] = matrix.Row(i);
        axes[i].w = 0.0;
        if (axes[i].Unitize3() > 0.0)
            kept[keptCount++] = i;
    }
    const auto next = [](int i, int step) { return (i + step) % 3; };
    if (keptCount == 2)
    {
        const int lost = 3 - kept[0] - kept[1];
        axes[lost] = axes[next(lost, 1)].Cross3(axes[next(lost, 2)]);
        axes[lost].w = 0.0;
        // The axes left are never parallel in a node matrix; if rounding made them so, only
        // the first one counts.
        keptCount = axes[lost].Unitize3() > 0.0 ? 3 : 1;
    }
    if (keptCount == 1)
    {
        const int only = kept[0];
        const int second = next(only, 1);
        Vec4d unit;
        // The unit axis of the second slot, or the third's when that one lies too close to the
        // axis left.
        const int pick = std::fabs(axes[only][second]) < 0.9 ? second : next(only, 2);
        unit[pick] = 1.0;
        axes[second] = unit - axes[only] * axes[only].Dot3(unit);
        axes[second].w = 0.0;
        axes[second].Unitize3();
        axes[next(only, 2)] = axes[only].Cross3(axes[second]);
        axes[next(only, 2)].w = 0.0;
    }
    if (keptCount == 0)
        return AffineMatrix().QuaternionRotation();
    AffineMatrix rotation;
    for (int i = 0; i < 3; ++i)
        rotation.SetRowVector(i, axes[i]);
    return rotation.QuaternionRotation();
}

// The engine stores a scale component of 0 as 0.000001, so that its transforms stay
// invertible; the animation keys say the same as the scene.
float EngineScaleComponent(double value)
{
    const float rounded = float(value);
    return rounded == 0.0f ? 0.000001f : rounded;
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
    const Quaternion4d rotation = scaling.x == 0.0 || scaling.y == 0.0 || scaling.z == 0.0
                                      ? RotationOfFlattened(matrix)
                                      : matrix.QuaternionRotation();
    return {Urho3D::Vector3(float(translation.x), float(translation.y), float(translation.z)),
            Urho3D::Quaternion(float(rotation[3]), float(rotation[0]), float(rotation[1]),
                               float(rotation[2])),
            Urho3D::Vector3(EngineScaleComponent(scaling.x), EngineScaleComponent(scaling.y),
                            EngineScaleComponent(scaling.z))};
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
