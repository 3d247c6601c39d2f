/*
 * Converts a scene or a node subtree from one unit into another by a factor k. ApplyToScene and
 * ApplyToNodeSubtree read the source unit from the global settings. ConvertNodes then rescales the
 * root's children (translation, scaling, their curve nodes and pivots) and, when asked, the nodes
 * collected as own-scaling. After that, ConvertDescendant handles limits, skin clusters, lights
 * and cameras of each collected descendant, and the poses follow through ConvertScenePoses.
 * Animation and geometry work goes through SceneConversionHooks, and each such part is skipped
 * when its hook is not installed.
 */
#include "scene/SceneUnitConversion.h"

#include "scene/ConversionNodeSet.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxRootNode.h"
#include "scene/FbxScene.h"
#include "scene/SceneConversionHooks.h"
#include "scene/ScenePoseConversion.h"

namespace kit
{

namespace
{

// Only x, y and z are scaled; the result is built from three components, so its w comes from that
// constructor, not from v.
Vec4d Scaled(const Vec4d& v, double k)
{
    return Vec4d(v.x * k, v.y * k, v.z * k);
}

AffineMatrix Translation(const Vec4d& v)
{
    AffineMatrix m;
    m.ReplaceTranslation(Vec4d(v.x, v.y, v.z));
    return m;
}

// A pure scaling matrix: translation and rotation are left zero.
AffineMatrix Scaling(const Vec4d& s)
{
    return AffineMatrix(Vec4d(), Vec4d(), Vec4d(s.x, s.y, s.z));
}

AffineMatrix EulerXYZ(const Vec4d& euler)
{
    AffineMatrix m;
    m.ReplaceEulerRotation(euler);
    return m;
}

// Reads a three-component property, scales it and writes it back; e.g. (1, 2, 3) with k 10 becomes
// (10, 20, 30).
void MultiplyVector(const PropertyRef& property, double k)
{
    property.AssignAsDouble3(Scaled(Vec4d(property.ValueAsDouble3()), k).Tuple3());
}

// The node's local transform from its static values, as evaluation at the infinite time
// composes it: pivoted translation, rotation with pre- and post-rotation, scaling.
AffineMatrix StaticLocalTransform(const FbxNode& node)
{
    const NodeTransformData& data = node.TransformData();
    AffineMatrix rotation;
    data.RotationMatrixFromEuler(rotation, Vec4d(node.lclRotation.ValueAsDouble3()), true);
    const AffineMatrix scaling = Scaling(Vec4d(node.lclScaling.ValueAsDouble3()));
    // The translation is adjusted for the pivots against this rotation and scaling, so that the
    // product below is the node's whole static local transform.
    const Vec4d translation =
        data.PivotedTranslation(Vec4d(node.lclTranslation.ValueAsDouble3()), rotation, scaling);
    return Translation(translation) * rotation * scaling;
}

// Multiplies the scaling of each direct child of the root by the target's multiplier; a multiplier
// of exactly 1 or a null root leaves everything as it is.
void MultiplyChildScaling(const UnitScale& target, FbxNode* root)
{
    const double multiplier = target.MultiplierOf();
    if (multiplier == 1.0 || !root)
        return;
    // The loop ends at the first null child, so it depends on ChildAt answering null past the last
    // child.
    for (int i = 0; FbxNode* child = root->ChildAt(i); ++i)
        MultiplyVector(child->lclScaling, multiplier);
}

// Scales the minimum and maximum of the translation and scaling limits by k, whether enabled or
// not; rotation limits are left as they are.
void ConvertLimits(FbxNode& node, double k)
{
    for (TransformLimit* limit :
         {&node.TransformData().TranslationLimits(), &node.TransformData().ScalingLimits()})
    {
        limit->WriteMin(Scaled(limit->MinOf(), k));
        limit->WriteMax(Scaled(limit->MaxOf(), k));
    }
}

// The factor of the light's intensity for its decay: k, k squared or k cubed; 1 for none.
double DecayFactor(const FbxLight& light, double k)
{
    // Decay type 2 with k 100 gives 10000; any type outside 1 to 3 gives 1, which the caller
    // treats as nothing to scale.
    switch (light.decayType.ValueAsInteger())
    {
    case 1:
        return k;
    case 2:
        return k * k;
    case 3:
        return k * k * k;
    default:
        return 1.0;
    }
}

// The shape values of area and volume lights, those the light has.
void ConvertLightShapes(const FbxLight& light, double k)
{
    // Each named property is scaled only when the light has it, so a missing shape value is
    // skipped rather than created.
    for (const char* name : {"illuminanceAt", "disc_radius", "cylinder_radius", "sphere_radius",
                             "rectangle_width", "rectangle_length"})
    {
        const PropertyRef property = light.LookupProperty(name, true);
        if (property.Exists())
            property.AssignAsDouble(property.ValueAsDouble() * k);
    }
    // The cylinder axis is a vector: each of its x, y and z is scaled.
    const PropertyRef axis = light.LookupProperty("cylinder_axis", true);
    if (axis.Exists())
        MultiplyVector(axis, k);
}

void ConvertCameraClipPlanes(const FbxCamera& camera, double k)
{
    // Both clip distances scale by k; e.g. near 10 and far 1000 with k 0.01 become 0.1 and 10.
    for (const PropertyRef* plane : {&camera.nearPlane, &camera.farPlane})
        plane->AssignAsDouble(plane->ValueAsDouble() * k);
}

// Applies the per-node changes to one descendant, each gated by its option and, for the
// hook-driven parts, by the hook being installed.
void ConvertDescendant(FbxNode& node, double k, const UnitConversionOptions& options)
{
    const SceneConversionHooks::AnimationPart& animation = SceneConversionHooks::Animation();
    const SceneConversionHooks::GeometryPart& geometry = SceneConversionHooks::Geometry();
    if (options.limits)
        ConvertLimits(node, k);
    // Skin clusters receive a uniform k scaling matrix through the geometry hook.
    if (options.skinClusters && geometry.transformSkinClusters)
        geometry.transformSkinClusters(&node, Matrix4d(Scaling(Vec4d(k, k, k))));
    FbxLight* light = node.LightAttribute();
    if (light && options.lightIntensityAnimation && animation.scaleLightIntensityAnimation)
    {
        // A factor of exactly 1, from no decay or from k 1, leaves the intensity animation
        // untouched.
        const double factor = DecayFactor(*light, k);
        if (factor != 1.0)
            animation.scaleLightIntensityAnimation(&node, light, factor);
    }
    if (light && options.lightShapes)
        ConvertLightShapes(*light, k);
    const FbxCamera* camera = node.CameraAttribute();
    if (camera && options.cameraClipPlanes)
        ConvertCameraClipPlanes(*camera, k);
}

// Does nothing for a null root or equal units. With rootChildrenSkipped false, it first converts
// the root's children and, optionally, the own-scaling nodes; the descendant pass runs in both
// cases.
void ConvertNodes(const UnitScale& target, FbxNode* root, const UnitScale& source,
                  bool rootChildrenSkipped, const UnitConversionOptions& options)
{
    if (!root || !target.Differs(source))
        return;
    const double k = UnitScale::DivideGuarded(source, target);
    const SceneConversionHooks::AnimationPart& animation = SceneConversionHooks::Animation();
    const KitArray<NodeAttributeKind> noExclusions;
    ConversionNodeSet set;
    if (!rootChildrenSkipped)
    {
        set.Collect(root, ConversionCollectMode::kRootChildren, noExclusions);
        // The local transforms are taken before any value changes, because RecomputePivots needs
        // each node's transform from before the change; taking them later would fit the pivots to
        // the already scaled values.
        KitArray<AffineMatrix> locals;
        for (FbxNode* node : set.nodes_)
            locals.Append(StaticLocalTransform(*node));
        // Translation and scaling curve nodes are scaled by the same k as the static values, so
        // animated and static values stay in one unit.
        if (animation.scaleCurveNodes)
        {
            animation.scaleCurveNodes(set.scalingCurveNodes_, k);
            animation.scaleCurveNodes(set.translationCurveNodes_, k);
        }
        for (FbxNode* node : set.nodes_)
        {
            MultiplyVector(node->lclTranslation, k);
            MultiplyVector(node->lclScaling, k);
        }
        // locals[i] belongs to set.nodes_[i] because both were filled in the same order over the
        // same collection.
        for (int i = 0; i < set.nodes_.Count(); ++i)
            SceneUnitConversion::RecomputePivots(set.nodes_[i], k, locals[i]);
        // Nodes collected as own-scaling take k times the target's multiplier on their scaling,
        // while their scaling curves take k alone.
        if (options.ownScalingNodes)
        {
            set.Clear();
            set.Collect(root, ConversionCollectMode::kOwnScaling, noExclusions);
            if (animation.scaleCurveNodes)
                animation.scaleCurveNodes(set.scalingCurveNodes_, k);
            for (FbxNode* node : set.nodes_)
                MultiplyVector(node->lclScaling, k * target.MultiplierOf());
        }
    }
    // With the root's children skipped, as from ApplyToNodeSubtree, this descendant pass is the
    // only node work done.
    set.Clear();
    set.Collect(root, ConversionCollectMode::kAllDescendants, noExclusions);
    for (FbxNode* node : set.nodes_)
        ConvertDescendant(*node, k, options);
}

} // namespace

// Converts only when the units differ, in the order child multiplier, nodes, poses; the settings
// record the source as original and the target as current in every case, also when nothing was
// converted.
void SceneUnitConversion::ApplyToScene(const UnitScale& target, FbxScene* scene,
                                       const UnitConversionOptions& options)
{
    if (!scene)
        return;
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    const UnitScale source = settings->SystemUnitOf();
    if (target.Differs(source))
    {
        // The multiplier is applied before ConvertNodes, so the local transforms it captures
        // already include it.
        MultiplyChildScaling(target, scene->RootNodeOf());
        ConvertNodes(target, scene->RootNodeOf(), source, false, options);
        const double k = UnitScale::DivideGuarded(source, target);
        // Poses take the same uniform k scaling, local entries directly under the root included.
        ConvertScenePoses(scene, Matrix4d(Scaling(Vec4d(k, k, k))), true);
    }
    settings->WriteOriginalSystemUnit(source);
    settings->WriteSystemUnit(target);
}

// Converts only an Fbx_Root node of a non-null scene whose unit differs from the target; otherwise
// nothing changes, settings included.
void SceneUnitConversion::ApplyToNodeSubtree(const UnitScale& target, FbxScene* scene,
                                             FbxNode* node, const UnitConversionOptions& options)
{
    if (!scene || !IsFbxRootNode(node))
        return;
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    const UnitScale source = settings->SystemUnitOf();
    if (!target.Differs(source))
        return;
    const double k = UnitScale::DivideGuarded(source, target);
    // The node's scaling is replaced, not multiplied: k 0.01 with multiplier 1 gives (0.01, 0.01,
    // 0.01) whatever it held before.
    node->lclScaling.AssignAsDouble3(Vec4d(k, k, k).Tuple3());
    if (target.MultiplierOf() != 1.0)
        MultiplyVector(node->lclScaling, target.MultiplierOf());
    // rootChildrenSkipped is true, so below the node only the descendant pass runs and its
    // children keep their translations.
    ConvertNodes(target, node, source, true, options);
    ConvertScenePoses(scene, Matrix4d(Scaling(Vec4d(k, k, k))), true);
    // Only the current unit is written; the original unit is left as it was.
    settings->WriteSystemUnit(target);
}

// Runs the whole node part, root children included, taking the source unit from the caller instead
// of from the settings.
void SceneUnitConversion::ConvertNodesFrom(const UnitScale& target, FbxNode* root,
                                           const UnitScale& source,
                                           const UnitConversionOptions& options)
{
    ConvertNodes(target, root, source, false, options);
}

// Works in the node's first pivot set: t and s are the values already multiplied by k, while local
// is the transform from before the change.
void SceneUnitConversion::RecomputePivots(FbxNode* node, double k, const AffineMatrix& local)
{
    if (!node)
        return;
    const Vec4d t(node->lclTranslation.ValueAsDouble3());
    const Vec4d s(node->lclScaling.ValueAsDouble3());
    const Vec4d pivot = node->RotationPivotOf(kSourcePivotSet);
    const Vec4d offset = node->RotationOffsetOf(kSourcePivotSet);
    const Vec4d scalingPivot = node->ScalingPivotOf(kSourcePivotSet);
    const AffineMatrix w = EulerXYZ(node->PreRotationOf(kSourcePivotSet)) *
                           EulerXYZ(Vec4d(node->lclRotation.ValueAsDouble3())) *
                           EulerXYZ(node->PostRotationOf(kSourcePivotSet));
    const AffineMatrix scaleK = Scaling(Vec4d(k, k, k));
    const AffineMatrix aroundPivot = Translation(offset) * Translation(pivot) * w *
                                     Translation(pivot).Inverted();

    // p is where the old pivot lands with the old translation t / k, the whole scaled by k; with
    // no rotation and a zero pivot and offset, p equals t and the new pivot stays zero.
    const Vec4d p =
        (scaleK * Translation(Scaled(t, 1.0 / k)) * aroundPivot).TransformPoint(pivot);
    const AffineMatrix q = Translation(t) * aroundPivot;
    // The new pivot is the point that the new translation, with the old offset and rotation,
    // carries onto p.
    const Vec4d newPivot = q.Inverted().TransformPoint(p);
    node->WriteRotationPivot(kSourcePivotSet, Vec4d(newPivot.x, newPivot.y, newPivot.z));

    const AffineMatrix y = Translation(newPivot) * w * Translation(newPivot).Inverted();
    // The rotations cancel, so aroundPivot times the inverse of y is a pure translation; taking it
    // as the offset keeps offset plus rotation about the pivot equal to before.
    const Vec4d newOffset = (aroundPivot * y.Inverted()).Translation();
    node->WriteRotationOffset(kSourcePivotSet, newOffset);

    // d is the translation and rotation part with the new offset and pivot; g is the scaling about
    // the scaling pivot with the new scaling.
    const AffineMatrix d = Translation(t) * Translation(newOffset) * Translation(newPivot) * w *
                           Translation(newPivot).Inverted();
    const AffineMatrix g =
        Translation(scalingPivot) * Scaling(s) * Translation(scalingPivot).Inverted();
    // The scaling offset takes what remains between d and g of k times the old local transform, so
    // translation, rotation, offset and scaling together give that scaled transform; only the
    // translation of that remainder is kept.
    node->WriteScalingOffset(kSourcePivotSet,
                             (d.Inverted() * scaleK * local * g.Inverted()).Translation());
}

} // namespace kit
