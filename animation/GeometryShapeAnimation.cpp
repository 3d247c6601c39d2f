/*
 * Finds a blend-shape channel's deform-percent curve in a layer, and folds the twin curves that
 * 5.x files put on a geometry into the curve node of each target shape's own property. The two
 * public conversions differ only in how they reach their target shapes, through one walk over all
 * targets or through one global index. Both end in ConvertShapeAnimation. That function needs a
 * curve node already animating the shape property in the layer. It then looks up the twin by its
 * "(Shape)" name and falls back to the indexed name, moves the twin's curves channel by channel,
 * and destroys the twin's curve node.
 */
#include "animation/GeometryShapeAnimation.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/PropertyAnimation.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxShape.h"

namespace kit
{

FbxAnimCurve* GeometryShapeAnimation::ShapeChannelCurve(FbxGeometry* geometry, int32_t bs,
                                                        int32_t ch, FbxAnimLayer* layer,
                                                        bool create, KitStatus* status)
{
    // The layer is checked before the channel, so a null layer reports UnknownError even when the
    // channel is also missing.
    if (!layer)
    {
        if (status)
            status->SetFixed(KitStatus::UnknownError);
        return nullptr;
    }
    // A null geometry takes the same path as a channel index that is out of range.
    FbxBlendShapeChannel* channel = geometry ? geometry->ChannelOf(bs, ch) : nullptr;
    if (!channel)
    {
        if (status)
            status->SetFixed(KitStatus::IndexOutOfRange);
        return nullptr;
    }
    if (status)
        status->Reset();
    const PropertyRef& percent = channel->deformPercent;
    // The property's own name is passed for both name arguments, and create decides whether a
    // missing curve is made.
    return PropertyAnimation::CurveInLayer(percent, layer, percent.NameChars(), percent.NameChars(),
                                           create);
}

void GeometryShapeAnimation::ConvertLegacyShapeAnimations(FbxGeometry* geometry,
                                                          FbxAnimLayer* layer)
{
    // A geometry that no node owns is left alone.
    if (!geometry || !layer || !geometry->OwnerNodeAt(0))
        return;
    // The targets are taken in one walk: looking each up by its index walks them again.
    KitArray<FbxShape*> shapes;
    geometry->AppendTargetShapes(shapes);
    // The position in the walked list serves as the global target index used for the indexed twin
    // name.
    for (int32_t index = 0; index < shapes.Count(); ++index)
        ConvertShapeAnimation(*geometry, *layer, *shapes[index], index);
}

void GeometryShapeAnimation::ConvertLegacyShapeAnimation(FbxGeometry* geometry, FbxAnimLayer* layer,
                                                         int32_t index)
{
    if (!geometry || !layer)
        return;
    // An index with no target shape does nothing.
    if (const FbxShape* shape = geometry->TargetShapeAtGlobalIndex(index))
        ConvertShapeAnimation(*geometry, *layer, *shape, index);
}

void GeometryShapeAnimation::ConvertShapeAnimation(FbxGeometry& geometry, FbxAnimLayer& layer,
                                                   const FbxShape& shape, int32_t index)
{
    const PropertyRef shapeProperty = geometry.LookupProperty(shape.ReadName(), true);
    // With create false this is a lookup only, so an unanimated shape property ends the conversion
    // without any curve node being made.
    FbxAnimCurveNode* kept = PropertyAnimation::CurveNodeInLayer(shapeProperty, &layer, false);
    if (!kept || geometry.AttributeKind() == kMeshAttribute)
        return;
    PropertyRef twin = geometry.LookupProperty(
        FbxGeometry::LegacyShapePropertyName(shape.ReadName()).ConstChars(), true);
    // When no "(Shape)" twin exists, the indexed name is tried.
    if (!twin.Exists())
        twin = geometry.LookupProperty(FbxGeometry::LegacyShapeName(index).ConstChars(), true);
    // A twin that is the shape property itself would merge a node into itself and then destroy it.
    if (!twin.Exists() || twin.SameAs(shapeProperty))
        return;
    FbxAnimCurveNode* merged = PropertyAnimation::CurveNodeInLayer(twin, &layer, false);
    if (!merged)
        return;
    const int channels = kept->CountChannels();
    // When the channel counts differ, no curves move, but the twin's curve node is still destroyed
    // below.
    if (channels > 0 && channels == merged->CountChannels())
        for (int c = 0; c < channels; ++c)
        {
            // Taken first: attaching a curve elsewhere may change the twin's list.
            KitArray<FbxAnimCurve*> curves;
            const int count = merged->CountCurvesOnChannel(c, nullptr);
            for (int i = 0; i < count; ++i)
                curves.Append(merged->CurveOnChannel(c, i, nullptr));
            for (FbxAnimCurve* curve : curves)
                kept->AttachCurve(curve, c, false);
        }
    // false is passed to DropObject.
    merged->DropObject(false);
}

} // namespace kit
