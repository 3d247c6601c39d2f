/*
 * Takes the extra top nodes out of a scene and converts a scene by hanging the root's children
 * under one new such node. RemoveFbxRootNodes reads the scene's axis convention and unit once. For
 * each such child of the root, Dissolve works out the convention and unit its subtree is in from
 * the node's global transform, converts the subtree into the scene's, moves the children up to the
 * root and destroys the node. ConvertThroughFbxRoot always removes the old nodes first, so a new
 * node never sits above an old one.
 */
#include "animation/FbxRootNodes.h"

#include "animation/NodeTransforms.h"
#include "scene/AxisConvention.h"
#include "scene/FbxRootNode.h"
#include "scene/FbxScene.h"
#include "scene/SceneUnitConversion.h"

#include <cmath>

namespace kit
{

namespace
{

bool Near(double value, double expected)
{
    // The tolerance is absolute, so a rotation of -90.0000004 still counts as -90.
    return std::fabs(value - expected) <= 1e-6;
}

AxisConvention ConventionOfRotation(double xRotation, const AxisConvention& sceneConvention)
{
    // Only -90 and 0 are recognised; any other rotation, 90 included, falls through to predefined
    // convention 1.
    if (Near(xRotation, -90.0))
        return AxisConvention::FromPredefined(0);
    if (Near(xRotation, 0.0))
        return sceneConvention;
    return AxisConvention::FromPredefined(1);
}

// Converts the subtree below the node into the scene's convention and unit and hangs its
// children under the root in its place.
void Dissolve(FbxNode* node, FbxNode* root, const AxisConvention& sceneConvention,
              const UnitScale& sceneUnit)
{
    const AffineMatrix global = NodeTransforms::GlobalTransformAt(node, TimeValue::Infinite());
    const double xScaling = global.Scaling().x;
    // Only the X scaling is used, e.g. a scene factor of 1 and an X scaling of 100 gives a factor
    // of 100; a zero scaling counts as 1, so the factor never becomes 0.
    const UnitScale unit = UnitScale::FromFactors(
        sceneUnit.ScaleFactorOf() * (xScaling == 0.0 ? 1.0 : xScaling), 1.0);
    // The axis conversion runs before the unit conversion, both from the subtree's inferred values
    // into the scene's.
    sceneConvention.ConvertNodesFrom(node, ConventionOfRotation(global.EulerRotation().x,
                                                                sceneConvention));
    SceneUnitConversion::ConvertNodesFrom(sceneUnit, node, unit, UnitConversionOptions());
    // Counting down means each ChildAt(c) still names a child that has not been moved, even when
    // attaching one takes it out of node.
    for (int c = node->CountChildren() - 1; c >= 0; --c)
        root->AttachChild(node->ChildAt(c));
    root->DetachChild(node);
    node->DropObject(false);
}

} // namespace

bool RemoveFbxRootNodes(FbxScene* scene)
{
    FbxNode* root = scene ? scene->RootNodeOf() : nullptr;
    if (!root)
        return false;
    // The settings pointer is used without a null check.
    const FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    const AxisConvention sceneConvention = settings->AxisConventionOf();
    const UnitScale sceneUnit = settings->SystemUnitOf();
    // A dissolved node's children join the root's at the end and are looked at in turn.
    for (int i = 0; i < root->CountChildren();)
    {
        FbxNode* child = root->ChildAt(i);
        // i does not advance after a dissolve, because the dissolved node's slot now holds the
        // next child.
        if (IsFbxRootNode(child))
            Dissolve(child, root, sceneConvention, sceneUnit);
        else
            ++i;
    }
    return true;
}

bool ConvertThroughFbxRoot(FbxScene* scene, const AxisConvention& convention,
                           const UnitScale& unit, const UnitConversionOptions& options)
{
    if (!scene)
        return false;
    // Removing first means the conversion starts from a root with no such nodes under it.
    RemoveFbxRootNodes(scene);
    const FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    // When the convention and unit already match, nothing is built and the call succeeds.
    if (settings->AxisConventionOf() == convention && !unit.Differs(settings->SystemUnitOf()))
        return true;
    FbxNode* root = scene->RootNodeOf();
    FbxNode* fbxRoot = FbxNode::MakeInContainer(scene, "Fbx_Root");
    if (!fbxRoot)
        return false;
    // Index 0 is taken each time because attaching a child to fbxRoot takes it off root; the loop
    // ends only when root has no children left.
    while (root->CountChildren() > 0)
        if (!fbxRoot->AttachChild(root->ChildAt(0)))
            return false;
    root->AttachChild(fbxRoot);
    // The convention's rotation is applied before the unit's scaling, both on the new node's
    // subtree.
    convention.ApplyToFbxRootSubtree(scene, fbxRoot);
    SceneUnitConversion::ApplyToNodeSubtree(unit, scene, fbxRoot, options);
    return true;
}

} // namespace kit
