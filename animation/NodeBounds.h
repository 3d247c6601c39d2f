// The box a node's meshes fill at a time, in global coordinates, and the box of one mesh's
// deformed control points. They need the evaluator (global transforms) and vertex deformation,
// so they live here rather than on FbxNode. The infinite time gives the static box, never
// deformed.
#pragma once

#include "foundation/TimeValue.h"
#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

class FbxMesh;
class FbxNode;

class NodeBounds
{
public:
    // What deforms a mesh: DeformedMeshBounds's flags.
    enum DeformationFlags : int32_t
    {
        kSkinned = 1,
        kShaped = 2,
    };

    // The box of the node's meshes (its mesh attributes in order; a loaded mesh without points
    // is skipped): each mesh's bounding box through the node's global and geometric transform,
    // or, at a finite time, the box of its deformed points where something deforms it. The
    // centre is the box's middle. False when no mesh counted: the minimum then stays at the
    // largest double, the maximum at its negative, the centre at zero.
    static bool BoundsAt(FbxNode* node, Vec4d& minimum, Vec4d& maximum, Vec4d& centre,
                         TimeValue time);
    // The box of the mesh's control points after its blend shapes (when it has targets) and
    // skins at the time; components no point reached are 0. The flags say what deforms the
    // mesh; 0 (box untouched by points) when nothing does or it has no control point.
    static int32_t DeformedMeshBounds(Vec4d& minimum, Vec4d& maximum, TimeValue time, FbxNode* node,
                                      FbxMesh* mesh);
};

} // namespace kit
