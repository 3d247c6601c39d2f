// The conversion of a whole scene from one axis convention into another: the root's children
// carry the change (translations, translation animation, pre-rotations, pivots, translation
// limits), so everything below them follows; cameras, skin clusters and poses hold positions
// in scene space of their own and are rewritten wherever they are.
#include "scene/AxisConvention.h"

#include "scene/ConversionNodeSet.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"
#include "scene/FbxRootNode.h"
#include "scene/FbxScene.h"
#include "scene/SceneConversionHooks.h"
#include "scene/ScenePoseConversion.h"

namespace kit
{

namespace
{

// For the target axis, the source axis that the conversion matrix (a signed permutation) moves
// onto it and the sign it gives.
int SourceAxisOf(const AffineMatrix& m, int targetAxis, double& sign)
{
    for (int source = 0; source < 3; ++source)
    {
        const double element = m.Element(source, targetAxis);
        if (element != 0.0)
        {
            sign = element < 0.0 ? -1.0 : 1.0;
            return source;
        }
    }
    sign = 1.0;
    return targetAxis;
}

void ConvertTranslation(FbxNode* node, const AffineMatrix& m)
{
    const Vec4d translation(node->lclTranslation.ValueAsDouble3());
    node->lclTranslation.AssignAsDouble3(m.TransformPoint(translation).Tuple3());
}

// A pre-rotation that is not active is dropped, so that the conversion's rotation is the
// whole of the new one.
void StartInactiveRotationFromZero(FbxNode* node)
{
    if (node->RotationActiveOf())
        return;
    node->WritePreRotation(kSourcePivotSet, Vec4d(0, 0, 0));
    node->WritePostRotation(kSourcePivotSet, Vec4d(0, 0, 0));
    node->WriteRotationOrderOf(kSourcePivotSet, 0);
    node->WriteRotationActive(true);
}

void ConvertPreRotation(FbxNode* node, const AffineMatrix& m)
{
    AffineMatrix rotation;
    rotation.ReplaceEulerRotation(node->PreRotationOf(kSourcePivotSet));
    node->WritePreRotation(kSourcePivotSet, (m * rotation).EulerRotation());
}

Vec4d TranslationThrough(const AffineMatrix& m, const Vec4d& v)
{
    AffineMatrix translation;
    translation.ReplaceTranslation(v);
    return (m * translation).Translation();
}

// The offset takes the pivot's move too, so that the pivot itself stays where it was.
void ConvertRotationOffset(FbxNode* node, const AffineMatrix& m)
{
    const Vec4d pivot = node->RotationPivotOf(kSourcePivotSet);
    const Vec4d offset = node->RotationOffsetOf(kSourcePivotSet);
    const Vec4d moved = TranslationThrough(m, offset) + TranslationThrough(m, pivot) - pivot;
    node->WriteRotationOffset(kSourcePivotSet, Vec4d(moved.x, moved.y, moved.z));
}

// A negated axis swaps its bounds: the new minimum is the negated old maximum.
void ConvertTranslationLimits(FbxNode* node, const AffineMatrix& m)
{
    TransformLimit& limit = node->TransformData().TranslationLimits();
    const TransformLimit old = limit;
    const Vec4d oldMin = old.MinOf();
    const Vec4d oldMax = old.MaxOf();
    Vec4d newMin = oldMin;
    Vec4d newMax = oldMax;
    for (int target = 0; target < 3; ++target)
    {
        double sign = 1.0;
        const int source = SourceAxisOf(m, target, sign);
        const bool keep = sign > 0.0;
        newMin[target] = keep ? oldMin[source] : -oldMax[source];
        newMax[target] = keep ? oldMax[source] : -oldMin[source];
        limit.WriteMinEnabledAxis(target, keep ? old.MinEnabled(source) : old.MaxEnabled(source));
        limit.WriteMaxEnabledAxis(target, keep ? old.MaxEnabled(source) : old.MinEnabled(source));
    }
    limit.WriteMin(newMin);
    limit.WriteMax(newMax);
}

void ConvertCamera(FbxNode* node, const AffineMatrix& m)
{
    const FbxCamera* camera = node->CameraAttribute();
    if (!camera)
        return;
    for (const PropertyRef* property :
         {&camera->position, &camera->upVector, &camera->interestPosition})
        property->AssignAsDouble3(m.TransformPoint(Vec4d(property->ValueAsDouble3())).Tuple3());
}

} // namespace

void AxisConvention::ApplyToScene(FbxScene* scene) const
{
    if (!scene)
        return;
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    const AxisConvention source = settings->AxisConventionOf();
    if (source == *this)
        return;
    ConvertNodes(scene->RootNodeOf(), source, false);
    ConvertScenePoses(scene, ConversionMatrixFrom(source), false);
    settings->WriteAxisConvention(*this);
}

void AxisConvention::ApplyToFbxRootSubtree(FbxScene* scene, FbxNode* node) const
{
    if (!scene || !IsFbxRootNode(node))
        return;
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    const AxisConvention source = settings->AxisConventionOf();
    if (source == *this)
        return;
    const Matrix4d conversion = ConversionMatrixFrom(source);
    node->lclRotation.AssignAsDouble3(AffineMatrix(conversion.Data()).EulerRotation().Tuple3());
    ConvertNodes(node, source, true);
    ConvertScenePoses(scene, conversion, false);
    settings->WriteAxisConvention(*this);
}

void AxisConvention::ConvertNodes(FbxNode* root, const AxisConvention& source,
                                  bool descendantsOnly) const
{
    if (source == *this || !root)
        return;
    const Matrix4d conversion = ConversionMatrixFrom(source);
    const AffineMatrix m(conversion.Data());
    const KitArray<NodeAttributeKind> noExclusions;
    const SceneConversionHooks::AnimationPart& animation = SceneConversionHooks::Animation();
    ConversionNodeSet set;
    if (!descendantsOnly)
    {
        set.Collect(root, ConversionCollectMode::kRootChildren, noExclusions);
        if (animation.convertTranslationCurveNodes)
            animation.convertTranslationCurveNodes(set.translationCurveNodes_, conversion);
        for (FbxNode* node : set.nodes_)
            ConvertTranslation(node, m);
        for (FbxNode* node : set.nodes_)
        {
            StartInactiveRotationFromZero(node);
            ConvertPreRotation(node, m);
            ConvertRotationOffset(node, m);
            ConvertTranslationLimits(node, m);
        }
    }
    set.Clear();
    set.Collect(root, ConversionCollectMode::kAllDescendants, noExclusions);
    const SceneConversionHooks::GeometryPart& geometry = SceneConversionHooks::Geometry();
    for (FbxNode* node : set.nodes_)
    {
        ConvertCamera(node, m);
        if (geometry.transformSkinClusters)
            geometry.transformSkinClusters(node, conversion);
    }
}

} // namespace kit
