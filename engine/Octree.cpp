/*
 * Registers the octree's box corners and level count as saved attributes, with defaults equal to
 * the member initialisers, and lets callers set all three at once.
 */
#include "engine/Octree.h"

#include "engine/Context.h"

namespace Urho3D
{

void Octree::RegisterObject(Context* context)
{
    context->RegisterFactory<Octree>();
    context->RegisterAttribute<Octree>(MemberAttribute(
        VAR_VECTOR3, "Bounding Box Min", &Octree::boxMin_, Vector3(-1000.0f, -1000.0f, -1000.0f)));
    context->RegisterAttribute<Octree>(MemberAttribute(
        VAR_VECTOR3, "Bounding Box Max", &Octree::boxMax_, Vector3(1000.0f, 1000.0f, 1000.0f)));
    context->RegisterAttribute<Octree>(
        MemberAttribute(VAR_INT, "Number of Levels", &Octree::numLevels_, 8));
}

void Octree::SetSize(const BoundingBox& box, unsigned numLevels)
{
    boxMin_ = box.min_;
    boxMax_ = box.max_;
    // Stored as given, without checks.
    numLevels_ = numLevels;
}

} // namespace Urho3D
