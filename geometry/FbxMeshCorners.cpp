// The corner look-ups of FbxMesh and the set-up of UV, material and texture elements in layer 0.
//
// The corner index rule: for polygon p and its corner k (both in range), the element's mapping
// gives an item: by control point the corner's control point, by polygon vertex the global
// corner, by polygon p (other mappings have no per-corner item). Unless the reference is
// direct, the item must lie in the index array and becomes the index array's entry, which may
// be -1 (unmapped). Values are read only when the index lies in the direct array.
#include "geometry/FbxMesh.h"
#include "geometry/LayerCornerValues.h"

namespace kit
{

namespace
{

// The values of a Vec2d or Vec4d direct array; no value outside it.
template <class Value> bool DirectValue(const LayerElement& element, int32_t index, Value& value)
{
    // The type code follows the size of Value: a Vec2d is read as Double2 and anything else as
    // Double4, so only those two value types fit. A negative index, or one at or past the direct
    // array's count, returns false and leaves value untouched. Otherwise the result of CopyAt is
    // returned.
    const LayerDataArray& values = *element.DirectArray();
    if (index < 0 || index >= values.Count())
        return false;
    return values.CopyAt(index, &value, sizeof(Value) == sizeof(Vec2d) ? TypeCode::Double2
                                                                        : TypeCode::Double4);
}

// Resolves the corner's index by the rule above, then reads that value. An unmapped corner (index
// -1) returns allowUnmapped and leaves value untouched. The read goes into found first, so value
// is written only after a successful read and a failed read also leaves it unchanged.
template <class Value>
bool CornerValue(const FbxMesh& mesh, const LayerElement* element, int32_t polygon,
                 int32_t corner, Value& value, bool allowUnmapped)
{
    int32_t index;
    if (!mesh.CornerValueIndex(element, polygon, corner, index))
        return false;
    if (index == -1)
        return allowUnmapped;
    Value found;
    if (!DirectValue(*element, index, found))
        return false;
    value = found;
    return true;
}

} // namespace

// index is set to -1 first, so every false return leaves it at -1. GlobalCorner gives a negative
// number for an out-of-range polygon or corner. CornerItemOf chooses the item from the mapping
// mode, using the polygon, the global corner and that corner's control point. With an index array,
// the item is replaced by its entry, which may itself be -1. So true with index -1 means unmapped,
// while false means no index could be found. Example: ByPolygonVertex with IndexToDirect, global
// corner 7 and entry 3 in slot 7 give index 3.
bool FbxMesh::CornerValueIndex(const LayerElement* element, int32_t polygon, int32_t corner,
                               int32_t& index) const
{
    index = -1;
    const int32_t global = GlobalCorner(polygon, corner);
    if (!element || global < 0)
        return false;
    int32_t item;
    if (!CornerItemOf(element->MappingMode(), polygon, global, corners_[global], item))
        return false;
    if (element->UsesIndexArray())
    {
        const LayerDataArray& indices = *element->IndexArray();
        // CopyAt writes into item itself, replacing the slot number with the entry stored there.
        if (item < 0 || item >= indices.Count() ||
            !indices.CopyAt(item, &item, TypeCode::Integer))
            return false;
    }
    index = item;
    return true;
}

// uv changes only when a value is read. With allowUnmapped, an unmapped corner returns true and
// leaves uv as it was.
bool FbxMesh::CornerUV(const LayerElement* element, int32_t polygon, int32_t corner, Vec2d& uv,
                       bool allowUnmapped) const
{
    return CornerValue(*this, element, polygon, corner, uv, allowUnmapped);
}

// The same lookup as CornerUV, for four-component values such as normals.
bool FbxMesh::CornerNormal(const LayerElement* element, int32_t polygon, int32_t corner,
                           Vec4d& value, bool allowUnmapped) const
{
    return CornerValue(*this, element, polygon, corner, value, allowUnmapped);
}

bool FbxMesh::CornerNormalOfLayer0(int32_t polygon, int32_t corner, Vec4d& normal) const
{
    // Uses layer 0's normal element, and counts an unmapped corner as a failure.
    return CornerValue(*this, NormalElementAt(0), polygon, corner, normal, false);
}

// Fills one normal per global corner, at polygon start plus k, so the array follows corner order.
// Any failing corner, an unmapped one included, empties the array and returns false.
bool FbxMesh::AllCornerNormals(KitArray<Vec4d>& normals) const
{
    normals.Clear();
    if (!normals.SetSize(corners_.Count()))
        return false;
    const LayerElement* element = NormalElementAt(0);
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        for (int32_t k = 0; k < polygons_[p].size; ++k)
            if (!CornerValue(*this, element, p, k, normals[polygons_[p].start + k], false))
            {
                normals.Clear();
                return false;
            }
    return true;
}

// Unlike CornerUV, an unmapped corner is reported through unmapped and returns true with uv
// untouched. An unknown set name, or a corner with no index, returns false and leaves unmapped
// unchanged.
bool FbxMesh::CornerUVByName(int32_t polygon, int32_t corner, const char* uvSetName, Vec2d& uv,
                             bool& unmapped) const
{
    const LayerElementUV* element = FindUVSet(uvSetName);
    int32_t index;
    if (!element || !CornerValueIndex(element, polygon, corner, index))
        return false;
    unmapped = index == -1;
    return unmapped || DirectValue(*element, index, uv);
}

// Unmapped corners get a default Vec2d. When unmappedCorners is given, their global corner numbers
// are appended in corner order. Any other failure empties uvs and returns false, while the
// unmapped list keeps what was appended up to then.
bool FbxMesh::AllCornerUVsByName(const char* uvSetName, KitArray<Vec2d>& uvs,
                                 KitArray<int32_t>* unmappedCorners) const
{
    uvs.Clear();
    if (unmappedCorners)
        unmappedCorners->Clear();
    const LayerElementUV* element = FindUVSet(uvSetName);
    if (!element || !uvs.SetSize(corners_.Count()))
        return false;
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        for (int32_t k = 0; k < polygons_[p].size; ++k)
        {
            const int32_t global = polygons_[p].start + k;
            int32_t index;
            bool found = CornerValueIndex(element, p, k, index);
            if (found && index == -1)
            {
                uvs[global] = Vec2d();
                if (unmappedCorners)
                    unmappedCorners->Append(global);
            }
            else if (!found || !DirectValue(*element, index, uvs[global]))
            {
                uvs.Clear();
                return false;
            }
        }
    return true;
}

// --- Set-up in layer 0 ---

LayerElementUV* FbxMesh::Layer0UVs(int32_t channelKind, bool make)
{
    // Returns layer 0's UV element for a texture channel. With make, layer 0 and the element are
    // created when missing; without it, nullptr comes back when either is absent. A kind that is
    // not a channel gives nullptr in both cases.
    if (!LayerKind::IsChannel(channelKind))
        return nullptr;
    MeshLayer* layer = make ? LayerMadeUpTo(0) : LayerAt(0);
    if (!layer)
        return nullptr;
    LayerElementUV* uvs = layer->UVs(channelKind);
    if (!uvs && make)
        uvs = static_cast<LayerElementUV*>(layer->CreateElementOfKind(channelKind, true));
    return uvs;
}

// Empties the direct array and resizes it to n entries, with a negative n counted as zero. The
// index array and the mapping are left as they were.
void FbxMesh::PrepareUVs(int32_t n, int32_t channelKind)
{
    LayerElementUV* uvs = Layer0UVs(channelKind, true);
    if (!uvs)
        return;
    uvs->DirectArray()->DropAll();
    uvs->DirectArray()->ResizeExact(n > 0 ? n : 0);
}

// Clears both arrays, then sets mapping and reference from a numeric mode: 1 maps by control
// point, 2 by polygon vertex with an index array, and 5 all the same. Any other mode leaves no
// mapping information. Only mode 2 sets IndexToDirect, so only after it do CornerUVIndex and
// StoreCornerUVIndex act.
void FbxMesh::PrepareUVMapping(int32_t mode, int32_t channelKind)
{
    LayerElementUV* uvs = Layer0UVs(channelKind, true);
    if (!uvs)
        return;
    uvs->ClearArrays();
    LayerMappingMode mapping = LayerMappingMode::NoMappingInformation;
    LayerReferenceMode reference = LayerReferenceMode::Direct;
    switch (mode)
    {
    case 1:
        mapping = LayerMappingMode::ByVertice;
        break;
    case 2:
        mapping = LayerMappingMode::ByPolygonVertex;
        reference = LayerReferenceMode::IndexToDirect;
        break;
    case 5:
        mapping = LayerMappingMode::AllSame;
        break;
    default:
        break;
    }
    uvs->SetMappingMode(mapping);
    uvs->SetReferenceMode(reference);
}

// Does not create the element, so appending before the channel's UV element exists in layer 0 does
// nothing.
void FbxMesh::AppendUV(const Vec2d& uv, int32_t channelKind)
{
    if (LayerElementUV* uvs = Layer0UVs(channelKind, false))
        uvs->DirectArray()->Append(&uv, TypeCode::Double2);
}

// Counts direct values, not corners. Gives 0 when layer 0 or the channel's element is absent.
int32_t FbxMesh::UVCount(int32_t channelKind) const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElementUV* uvs = layer ? layer->UVs(channelKind) : nullptr;
    return uvs ? uvs->DirectArray()->Count() : 0;
}

// Works only on by-polygon-vertex, index-to-direct UVs, whose index array holds one slot per
// global corner. Any other element, or a slot past the array's end, returns -1, the same value an
// unmapped entry gives.
int32_t FbxMesh::CornerUVIndex(int32_t polygon, int32_t corner, int32_t channelKind) const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElementUV* uvs = layer ? layer->UVs(channelKind) : nullptr;
    const int32_t global = GlobalCorner(polygon, corner);
    if (!uvs || global < 0 || uvs->MappingMode() != LayerMappingMode::ByPolygonVertex ||
        uvs->ReferenceMode() != LayerReferenceMode::IndexToDirect)
        return -1;
    int32_t index;
    const LayerDataArray& indices = *uvs->IndexArray();
    return global < indices.Count() && indices.CopyAt(global, &index, TypeCode::Integer) ? index
                                                                                          : -1;
}

// On first use the index array grows to the corner count, so slots can be written in any order; if
// growing fails, nothing is stored. Example: with 12 corners and an empty index array, the array
// becomes 12 long and then the corner's slot is written.
void FbxMesh::StoreCornerUVIndex(int32_t polygon, int32_t corner, int32_t uvIndex,
                                 int32_t channelKind)
{
    const MeshLayer* layer = LayerAt(0);
    LayerElementUV* uvs = layer ? layer->UVs(channelKind) : nullptr;
    const int32_t global = GlobalCorner(polygon, corner);
    if (!uvs || global < 0 || uvs->MappingMode() != LayerMappingMode::ByPolygonVertex ||
        uvs->ReferenceMode() != LayerReferenceMode::IndexToDirect)
        return;
    LayerDataArray& indices = *uvs->IndexArray();
    if (indices.Count() < corners_.Count() && !indices.ChangeCount(corners_.Count()))
        return;
    indices.OverwriteAt(global, &uvIndex, TypeCode::Integer);
}

// Sets IndexToDirect and empties the index array; the direct array is not touched. Mode 3 maps by
// polygon, with one index slot per polygon. Every other mode maps all the same, with a single
// slot.
void FbxMesh::PrepareIndicesOf(LayerElement* element, int32_t mode)
{
    if (!element)
        return;
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    LayerDataArray& indices = *element->IndexArray();
    indices.DropAll();
    if (mode == 3)
    {
        element->SetMappingMode(LayerMappingMode::ByPolygon);
        indices.ResizeExact(polygons_.Count());
        return;
    }
    element->SetMappingMode(LayerMappingMode::AllSame);
    indices.ResizeExact(1);
}

// Creates layer 0 and its material element when missing. Mode 1 maps by control point, with one
// index slot per control point. With no control points, the index array stays empty and the
// mapping mode is left as it was. Other modes go through PrepareIndicesOf.
void FbxMesh::PrepareMaterialIndices(int32_t mode)
{
    MeshLayer* layer = LayerMadeUpTo(0);
    if (!layer)
        return;
    LayerElement* element = layer->Materials();
    if (!element)
        element = layer->CreateElementOfKind(LayerKind::Material, false);
    if (!element)
        return;
    if (mode != 1)
    {
        PrepareIndicesOf(element, mode);
        return;
    }
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    element->IndexArray()->DropAll();
    if (ControlPointCount() == 0)
        return;
    element->SetMappingMode(LayerMappingMode::ByVertice);
    element->IndexArray()->ResizeExact(ControlPointCount());
}

// A kind that is not a channel does nothing. A missing texture element is created with an empty
// name and assigned to the channel in layer 0 before its indices are prepared.
void FbxMesh::PrepareTextureIndices(int32_t mode, int32_t channelKind)
{
    MeshLayer* layer = LayerKind::IsChannel(channelKind) ? LayerMadeUpTo(0) : nullptr;
    if (!layer)
        return;
    LayerElement* element = layer->Textures(channelKind);
    if (!element)
    {
        element = LayerElementTexture::Create(this, "");
        if (!element)
            return;
        layer->AssignTextures(channelKind, static_cast<LayerElementTexture*>(element));
    }
    PrepareIndicesOf(element, mode);
}

// Hands out the element's own direct array, so writes through it change the element. Returns false
// when layer 0 or the element is missing.
bool FbxMesh::LayerTextureUVs(LayerDataArray*& uvs, int32_t channelKind) const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElementUV* element = layer ? layer->UVs(channelKind) : nullptr;
    uvs = element ? element->DirectArray() : nullptr;
    return uvs != nullptr;
}

// A material element with direct reference gives false, since only an index array is handed out.
bool FbxMesh::LayerMaterialIndices(LayerDataArray*& indices) const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElement* element = layer ? layer->Materials() : nullptr;
    indices = element && element->UsesIndexArray() ? element->IndexArray() : nullptr;
    return indices != nullptr;
}

bool FbxMesh::LayerTextureIndices(LayerDataArray*& indices, int32_t channelKind) const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElement* element = layer ? layer->Textures(channelKind) : nullptr;
    indices = element && element->UsesIndexArray() ? element->IndexArray() : nullptr;
    return indices != nullptr;
}

// An absent layer gives an empty array.
void FbxMesh::LayerUVSetChannels(KitArray<int32_t>& channels, int32_t layer) const
{
    const MeshLayer* found = LayerAt(layer);
    channels = found ? found->UVChannelKinds() : KitArray<int32_t>();
}

// Counts layers, not UV sets: a layer with several UV channels counts once.
int32_t FbxMesh::LayersWithUVCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < LayerCount(); ++i)
        count += LayerAt(i)->UVChannelCount() > 0 ? 1 : 0;
    return count;
}

} // namespace kit
