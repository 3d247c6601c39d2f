// The base of every geometry: control points (object-space points of four doubles; the fourth
// is stored as given and means nothing here) and, through FbxLayerContainer, the layers with
// their elements. Mesh, NURBS, patch and shape classes derive from it. Element operations by
// kind (add, remove, n-th, count) count over the layers in index order, so callers need not
// walk layers by hand.
//
// Filling from a file: ResetControlPoints (count) then ControlPointArray () written in place,
// or AssignControlPointTriples, which sizes once and spreads packed x, y, z triples (w 0) in one
// pass. StoreControlPoint grows the array exactly to index + 1 and is meant for single points.
// Layer element arrays fill in bulk through LayerDataArray (see LayerElement.h).
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitStringList.h"
#include "foundation/Vec4d.h"
#include "geometry/FbxLayerContainer.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

// The point list of geometries and of readers: KitArray's insertion clamps the index to the
// count, refuses a negative one and grows by doubling (by one on request).
using Vec4dArray = KitArray<Vec4d>;

class FbxGeometryBase : public ObjectClass<FbxGeometryBase, FbxLayerContainer>
{
public:
    // Only for allocators.
    FbxGeometryBase(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // --- Control points (an index here is a control-point index) ---
    // Frees the points, then makes count zero points.
    bool ResetControlPoints(int32_t count);
    // Count and room exactly count (new points zero; 0 frees); false for a negative count or
    // when memory runs out.
    bool ResizeControlPoints(int32_t count);
    // Grows the array exactly to index + 1 when needed; false for a negative index.
    bool StoreControlPoint(const Vec4d& point, int32_t index);
    // Zero for an index outside the points.
    Vec4d ControlPointCopy(int32_t index) const;
    int32_t ControlPointCount() const { return points_.Count(); }
    // Null when there are none; the points are contiguous.
    Vec4d* ControlPointArray() { return points_.Items(); }
    const Vec4d* ControlPointArray() const { return points_.Items(); }
    // Stores the normal of a control point in layer 0's normal element (see the .cpp); the value
    // index used, or 0 when nothing was stored (no layer 0, no normal element, a negative index).
    int32_t StoreControlPointNormal(const Vec4d& normal, int32_t index, bool search);
    // Nothing at all without layer 0; else the point, and the normal when layer 0 has normals.
    void StoreControlPointWithNormal(const Vec4d& point, const Vec4d& normal, int32_t index,
                                     bool search);
    // 32 bytes per point, the object itself and every layer.
    int64_t MemorySize() const;
    // The points as packed x, y, z triples: valueCount / 3 points with w 0, sized once.
    bool AssignControlPointTriples(const double* values, size_t valueCount);
    // "BBoxMin" and "BBoxMax" from the points' x, y, z, when the object holds its content.
    void UpdateBoundingBox();

    // --- Elements by kind (1 to 13; channel kinds 14 to 30 mean their UV elements) ---
    // Creates the kind's element in every layer that lacks one and returns the one made in the
    // highest layer; with no layer lacking it, in a new layer.
    LayerElement* AddElementOfKind(int32_t kind);
    // Empties the first layer slot holding the element (null: the first layer lacking one).
    bool RemoveElementOfKind(int32_t kind, const LayerElement* element);
    // The n-th element of the kind over the layers; null when there are not that many.
    LayerElement* ElementOfKindAt(int32_t kind, int32_t n) const;
    int32_t ElementCountOfKind(int32_t kind) const;

    LayerElementNormal* AddNormalElement() { return Add<LayerElementNormal>(LayerKind::Normal); }
    bool RemoveNormalElement(LayerElementNormal* e)
    {
        return RemoveElementOfKind(LayerKind::Normal, e);
    }
    LayerElementNormal* NormalElementAt(int32_t n) const
    {
        return At<LayerElementNormal>(LayerKind::Normal, n);
    }
    int32_t NormalElementCount() const { return ElementCountOfKind(LayerKind::Normal); }
    LayerElementBinormal* AddBinormalElement()
    {
        return Add<LayerElementBinormal>(LayerKind::Binormal);
    }
    bool RemoveBinormalElement(LayerElementBinormal* e)
    {
        return RemoveElementOfKind(LayerKind::Binormal, e);
    }
    LayerElementBinormal* BinormalElementAt(int32_t n) const
    {
        return At<LayerElementBinormal>(LayerKind::Binormal, n);
    }
    int32_t BinormalElementCount() const { return ElementCountOfKind(LayerKind::Binormal); }
    LayerElementTangent* AddTangentElement()
    {
        return Add<LayerElementTangent>(LayerKind::Tangent);
    }
    bool RemoveTangentElement(LayerElementTangent* e)
    {
        return RemoveElementOfKind(LayerKind::Tangent, e);
    }
    LayerElementTangent* TangentElementAt(int32_t n) const
    {
        return At<LayerElementTangent>(LayerKind::Tangent, n);
    }
    int32_t TangentElementCount() const { return ElementCountOfKind(LayerKind::Tangent); }
    LayerElementMaterial* AddMaterialElement()
    {
        return Add<LayerElementMaterial>(LayerKind::Material);
    }
    bool RemoveMaterialElement(LayerElementMaterial* e)
    {
        return RemoveElementOfKind(LayerKind::Material, e);
    }
    LayerElementMaterial* MaterialElementAt(int32_t n) const
    {
        return At<LayerElementMaterial>(LayerKind::Material, n);
    }
    int32_t MaterialElementCount() const { return ElementCountOfKind(LayerKind::Material); }
    LayerElementPolygonGroup* AddPolygonGroupElement()
    {
        return Add<LayerElementPolygonGroup>(LayerKind::PolygonGroup);
    }
    bool RemovePolygonGroupElement(LayerElementPolygonGroup* e)
    {
        return RemoveElementOfKind(LayerKind::PolygonGroup, e);
    }
    LayerElementPolygonGroup* PolygonGroupElementAt(int32_t n) const
    {
        return At<LayerElementPolygonGroup>(LayerKind::PolygonGroup, n);
    }
    int32_t PolygonGroupElementCount() const { return ElementCountOfKind(LayerKind::PolygonGroup); }
    LayerElementVertexColor* AddVertexColorElement()
    {
        return Add<LayerElementVertexColor>(LayerKind::VertexColor);
    }
    bool RemoveVertexColorElement(LayerElementVertexColor* e)
    {
        return RemoveElementOfKind(LayerKind::VertexColor, e);
    }
    LayerElementVertexColor* VertexColorElementAt(int32_t n) const
    {
        return At<LayerElementVertexColor>(LayerKind::VertexColor, n);
    }
    int32_t VertexColorElementCount() const { return ElementCountOfKind(LayerKind::VertexColor); }
    LayerElementSmoothing* AddSmoothingElement()
    {
        return Add<LayerElementSmoothing>(LayerKind::Smoothing);
    }
    bool RemoveSmoothingElement(LayerElementSmoothing* e)
    {
        return RemoveElementOfKind(LayerKind::Smoothing, e);
    }
    LayerElementSmoothing* SmoothingElementAt(int32_t n) const
    {
        return At<LayerElementSmoothing>(LayerKind::Smoothing, n);
    }
    int32_t SmoothingElementCount() const { return ElementCountOfKind(LayerKind::Smoothing); }
    LayerElementCrease* AddVertexCreaseElement()
    {
        return Add<LayerElementCrease>(LayerKind::VertexCrease);
    }
    bool RemoveVertexCreaseElement(LayerElementCrease* e)
    {
        return RemoveElementOfKind(LayerKind::VertexCrease, e);
    }
    LayerElementCrease* VertexCreaseElementAt(int32_t n) const
    {
        return At<LayerElementCrease>(LayerKind::VertexCrease, n);
    }
    int32_t VertexCreaseElementCount() const { return ElementCountOfKind(LayerKind::VertexCrease); }
    LayerElementCrease* AddEdgeCreaseElement()
    {
        return Add<LayerElementCrease>(LayerKind::EdgeCrease);
    }
    bool RemoveEdgeCreaseElement(LayerElementCrease* e)
    {
        return RemoveElementOfKind(LayerKind::EdgeCrease, e);
    }
    LayerElementCrease* EdgeCreaseElementAt(int32_t n) const
    {
        return At<LayerElementCrease>(LayerKind::EdgeCrease, n);
    }
    int32_t EdgeCreaseElementCount() const { return ElementCountOfKind(LayerKind::EdgeCrease); }
    LayerElementHole* AddHoleElement() { return Add<LayerElementHole>(LayerKind::Hole); }
    bool RemoveHoleElement(LayerElementHole* e) { return RemoveElementOfKind(LayerKind::Hole, e); }
    LayerElementHole* HoleElementAt(int32_t n) const
    {
        return At<LayerElementHole>(LayerKind::Hole, n);
    }
    int32_t HoleElementCount() const { return ElementCountOfKind(LayerKind::Hole); }
    // Layers make no user-data element themselves: null unless the layer already had one.
    LayerElementUserData* AddUserDataElement()
    {
        return Add<LayerElementUserData>(LayerKind::UserData);
    }
    bool RemoveUserDataElement(LayerElementUserData* e)
    {
        return RemoveElementOfKind(LayerKind::UserData, e);
    }
    LayerElementUserData* UserDataElementAt(int32_t n) const
    {
        return At<LayerElementUserData>(LayerKind::UserData, n);
    }
    int32_t UserDataElementCount() const { return ElementCountOfKind(LayerKind::UserData); }
    LayerElementVisibility* AddVisibilityElement()
    {
        return Add<LayerElementVisibility>(LayerKind::Visibility);
    }
    bool RemoveVisibilityElement(LayerElementVisibility* e)
    {
        return RemoveElementOfKind(LayerKind::Visibility, e);
    }
    LayerElementVisibility* VisibilityElementAt(int32_t n) const
    {
        return At<LayerElementVisibility>(LayerKind::Visibility, n);
    }
    int32_t VisibilityElementCount() const { return ElementCountOfKind(LayerKind::Visibility); }

    // --- UV sets: the named UV elements of the texture channels ---
    // Null when a UV set of that name exists; else the add rule above for the channel's UV
    // element, and the element returned takes the name.
    LayerElementUV* AddUVElement(const char* name, int32_t channelKind);
    // Empties the first channel slot (layer by layer, channels in order) holding the element.
    bool RemoveUVElement(const LayerElementUV* element);
    // Channel kind 0 counts every UV element, layer by layer and channel by channel.
    LayerElementUV* UVElementAt(int32_t n, int32_t channelKind) const;
    int32_t UVElementCount(int32_t channelKind) const;
    // The first UV element whose name equals the text exactly (null counts as "").
    LayerElementUV* FindUVSet(const char* name) const;
    LayerElementUV* FindUVElement(const char* name) const { return FindUVSet(name); }
    // Every UV element's name, in the same order, duplicates kept.
    void ListUVSetNames(KitStringList& names) const;

    // --- Element set-up for readers ---
    // Layer 0's normal element (both made when missing) with n zero values, direct, by control
    // point; by polygon vertex when n > 0 differs from the control-point count; n <= 0 means
    // one per control point.
    LayerElementNormal* PrepareNormals(int32_t n);
    LayerElementTangent* PrepareTangents(int32_t n, int32_t layer, const char* name);
    LayerElementBinormal* PrepareBinormals(int32_t n, int32_t layer, const char* name);
    // Layer 0's normals (or the layer's tangents, binormals) become copies of the other's.
    void CopyNormalsOf(const FbxGeometryBase& other);
    void CopyTangentsOf(const FbxGeometryBase& other, int32_t layer);
    void CopyBinormalsOf(const FbxGeometryBase& other, int32_t layer);
    // The direct array of layer 0's normal element (the layer's tangents, binormals) and its
    // index array when it is not direct; null when there is none.
    LayerDataArray* LayerNormals() const;
    LayerDataArray* LayerNormalIndices() const;
    LayerDataArray* LayerTangents(int32_t layer) const;
    LayerDataArray* LayerTangentIndices(int32_t layer) const;
    LayerDataArray* LayerBinormals(int32_t layer) const;
    LayerDataArray* LayerBinormalIndices(int32_t layer) const;

    // "BBoxMin", "BBoxMax" (three doubles), "Primary Visibility", "Casts Shadows",
    // "Receive Shadows" (bools, true).
    PropertyRef primaryVisibility;
    PropertyRef castsShadows;
    PropertyRef receiveShadows;
    PropertyRef bboxMin;
    PropertyRef bboxMax;

    FbxObject* CopyFrom(const FbxObject& other) override;
    // The content stream: point count, points, layer count, each layer's form.
    bool WriteContent(CallerStream& stream) override;
    bool ReadContent(CallerStream& stream) override;
    // The point array's room shrinks to its count.
    void TrimMemory() override;
    // Frees the points and deletes every layer.
    void OnContentUnloaded() override;

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    template <class E> E* Add(int32_t kind) { return static_cast<E*>(AddElementOfKind(kind)); }
    template <class E> E* At(int32_t kind, int32_t n) const
    {
        return static_cast<E*>(ElementOfKindAt(kind, n));
    }
    // The prepare rule on an element of the layer, made with the name when missing.
    LayerElement* PrepareVectors(int32_t kind, int32_t n, int32_t layer, const char* name);
    void CopyVectorsOf(const FbxGeometryBase& other, int32_t kind, int32_t layer, bool takeName);
    LayerDataArray* VectorArray(int32_t kind, int32_t layer, bool indices) const;
    // Calls fn (layer, channel kind, element) for every UV element in the UV-set order; stops
    // when fn returns true and returns that element.
    template <class Fn> LayerElementUV* FindUV(Fn&& fn) const;

    Vec4dArray points_;
};

} // namespace kit
