#pragma once
// A node's transform as the engine sees it. The scene is converted to right-handed Z-up axes
// before the walk; the engine is left-handed and Y-up, so every matrix handed over has its Y
// and Z axes exchanged. Cameras and lights also look along other local axes than the engine's:
// they are turned first, in their own frame.

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "foundation/AffineMatrix.h"
#include "foundation/TimeValue.h"

namespace kit
{
class FbxNode;
}

// The turn that makes a camera or a light look along the engine's view axis, applied first in
// the node's own frame; other nodes have none. Finding it takes attribute and target look-ups,
// so a caller asking about one node at many times finds it once.
struct NodeCorrection
{
    bool present = false;
    kit::AffineMatrix rotation;
};
NodeCorrection NodeCorrectionOf(kit::FbxNode* node);

// The node's local matrix at the time (look-at targets included), with the camera or light
// correction, in the engine's axes. The infinite time gives the static property values; the
// node walk and the animation sampling both use it.
kit::AffineMatrix NodeTransformAt(kit::FbxNode* node, kit::TimeValue time);
// The same with the node's correction already found.
kit::AffineMatrix NodeTransformAt(kit::FbxNode* node, kit::TimeValue time,
                                  const NodeCorrection& correction);

// A node matrix taken apart into the engine's position, rotation and scale (each rounded to
// float); a left-handed matrix gives a scale with all three components negative.
struct EngineTransform
{
    Urho3D::Vector3 position;
    Urho3D::Quaternion rotation;
    Urho3D::Vector3 scale;
};
EngineTransform EngineTransformOf(const kit::AffineMatrix& matrix);

// The matrix with its Y and Z axes exchanged: rows 1 and 2 swapped, then columns 1 and 2.
kit::AffineMatrix EngineAxesOf(const kit::AffineMatrix& matrix);

// The node's geometric translation, rotation and scaling (pivot set 0) as one matrix: the
// placement of its geometry, which the node's own transform leaves out.
kit::AffineMatrix GeometricTransformOf(const kit::FbxNode* node);
