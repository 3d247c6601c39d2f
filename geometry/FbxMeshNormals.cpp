// Normals computed from a mesh's geometry, the polygon checks, and the crease, hole and
// smoothing accessors of FbxMesh.
//
// The normal of a corner: with P its position and Pprev, Pnext those of the previous and next
// corners of its polygon, N = (Pnext - P) x (Pprev - P) for counter-clockwise polygons (the
// operands swap for clockwise ones). Summed unnormalised per control point, larger corners
// weigh more; per corner, each is made unit length.
#include "geometry/FbxMesh.h"
#include "geometry/LayerCornerValues.h"

#include <algorithm>

namespace kit
{

namespace
{

// Writes count values over a Vec4d direct array that holds exactly that many.
void WriteVectors(LayerElement* element, const KitArray<Vec4d>& values)
{
    // Nothing is locked when the element is missing or there are no values, so the direct array is
    // left exactly as it was.
    if (!element || values.IsEmpty())
        return;
    Vec4d* block = element->DirectArray()->LockDouble4(kReadWriteAccess);
    if (!block)
        return;
    // The copy writes values.Count() entries with no bounds check, so the caller must have sized
    // the direct array to that count beforehand.
    std::copy(values.begin(), values.end(), block);
    void* released = block;
    element->DirectArray()->ReleaseData(released, TypeCode::Double4);
}

} // namespace

// --- Normals ---

Vec4d FbxMesh::FinishNormal(const NormalAccumulator& sum)
{
    // A control point that no valid corner references has a count of 0 and gets Vec4d::UnitW
    // instead of a division by zero.
    if (sum.count < 1)
        return Vec4d::UnitW;
    // Dividing by the count only scales the sum, and Unitize3 then fixes the length, so corners
    // with larger cross products still carry more weight in the direction.
    Vec4d normal = sum.sum / double(sum.count);
    normal.Unitize3();
    return normal;
}

// Walks each polygon once and keeps a rolling previous/here/next window. For a triangle a,b,c the
// calls are: here=a (prev c, next b), here=b (prev a, next c), here=c (prev b, next a). Store
// receives the global corner index and the unnormalised cross product.
template <class Store> void FbxMesh::ForEachCornerCross(bool clockwise, Store&& store) const
{
    const Vec4d* points = ControlPointArray();
    // A corner whose control point fails ValidPoint contributes a default Vec4d as its position,
    // so the polygon is still walked without reading outside the point array.
    auto position = [&](int32_t cp) { return ValidPoint(cp) >= 0 ? points[cp] : Vec4d(); };
    for (const PolygonRecord& polygon : polygons_)
    {
        // Empty polygons are skipped, because corners[polygon.size - 1] would otherwise read
        // before the polygon's first corner.
        if (polygon.size <= 0)
            continue;
        const int32_t* corners = corners_.Items() + polygon.start;
        Vec4d previous = position(corners[polygon.size - 1]);
        Vec4d here = position(corners[0]);
        for (int32_t k = 0; k < polygon.size; ++k)
        {
            // The index wraps to 0 on the last corner, which closes the loop back to the first
            // corner.
            const Vec4d next = position(corners[k + 1 < polygon.size ? k + 1 : 0]);
            const Vec4d toPrevious = previous - here;
            const Vec4d toNext = next - here;
            store(polygon.start + k,
                  clockwise ? toPrevious.Cross3(toNext) : toNext.Cross3(toPrevious));
            previous = here;
            here = next;
        }
    }
}

// If sizing fails, or the mesh has no control points, sums is left empty, and callers see zero
// entries.
void FbxMesh::ComputeControlPointNormals(KitArray<NormalAccumulator>& sums, bool clockwise) const
{
    sums.Clear();
    const int32_t pointCount = ControlPointCount();
    if (pointCount == 0 || !sums.SetSize(pointCount))
        return;
    // The fill is required because the lambda adds into each entry, so every entry must start at a
    // zero sum and a zero count.
    std::fill(sums.begin(), sums.end(), NormalAccumulator{});
    ForEachCornerCross(clockwise,
                       [&](int32_t corner, const Vec4d& cross)
                       {
                           // Corners that point at invalid control points are dropped here as
                           // well, so their zero-position cross products never reach any sum.
                           const int32_t cp = ValidPoint(corners_[corner]);
                           if (cp < 0)
                               return;
                           sums[cp].sum += cross;
                           ++sums[cp].count;
                       });
}

// Each corner is stored as its own unit normal with a count of 1. Passing the result through
// FinishNormal therefore leaves it unchanged.
void FbxMesh::ComputeCornerNormals(KitArray<NormalAccumulator>& sums, bool clockwise) const
{
    sums.Clear();
    if (corners_.IsEmpty() || !sums.SetSize(corners_.Count()))
        return;
    ForEachCornerCross(clockwise,
                       [&sums](int32_t corner, Vec4d normal)
                       {
                           normal.Unitize3();
                           sums[corner] = {normal, 1};
                       });
}

void FbxMesh::ComputeNormalsByControlPoint(bool clockwise)
{
    KitArray<NormalAccumulator> sums;
    ComputeControlPointNormals(sums, clockwise);
    LayerElement* normals = PrepareNormals(0);
    KitArray<Vec4d> values;
    // If the normal element cannot be prepared, or the value array cannot be sized, the method
    // returns and the normal layer is left as PrepareNormals made it.
    if (!normals || !values.SetSize(sums.Count()))
        return;
    for (int32_t i = 0; i < sums.Count(); ++i)
        values[i] = FinishNormal(sums[i]);
    WriteVectors(normals, values);
}

bool FbxMesh::ComputeNormals(bool overwrite, bool byControlPoint, bool clockwise)
{
    MeshLayer* layer = LayerAt(0);
    if (!layer)
        return false;
    // Existing normals are kept and the call reports success unless overwrite is set. When
    // overwrite is set, their arrays are cleared before they are recomputed.
    if (LayerElementNormal* existing = layer->Normals())
    {
        if (!overwrite)
            return true;
        existing->ClearArrays();
    }
    if (byControlPoint)
    {
        ComputeNormalsByControlPoint(clockwise);
        return true;
    }
    // Written straight into the element: a corner's finished normal is its unit normal.
    LayerElement* normals = PrepareCornerVectors(LayerKind::Normal, 0, "");
    LayerDataArray* values = normals ? normals->DirectArray() : nullptr;
    // An empty mesh, or a direct array that fails to lock, still returns true, and no normals are
    // written.
    Vec4d* block = values && !corners_.IsEmpty() ? values->LockDouble4(kReadWriteAccess) : nullptr;
    if (!block)
        return true;
    // The flat per-corner normals are written first, and smoothing then overwrites only the
    // corners it selects.
    ForEachCornerCross(clockwise,
                       [block](int32_t corner, Vec4d normal)
                       {
                           normal.Unitize3();
                           block[corner] = normal;
                       });
    // Corners chosen by a smoothing element take the averaged normal of their control point. For
    // example, a cube corner shared by three smooth faces gets the mean of the three face crosses
    // instead of one face's direction.
    if (SmoothingElementCount() > 0)
    {
        KitArray<NormalAccumulator> sums;
        ComputeControlPointNormals(sums, clockwise);
        KitArray<Vec4d> points;
        if (points.SetSize(sums.Count()))
        {
            for (int32_t i = 0; i < sums.Count(); ++i)
                points[i] = FinishNormal(sums[i]);
            SmoothCorners(block, points);
        }
    }
    // The block stays locked through smoothing and is released once, after every write is done.
    void* released = block;
    values->ReleaseData(released, TypeCode::Double4);
    return true;
}

void FbxMesh::SmoothCorners(Vec4d* corners, const KitArray<Vec4d>& points)
{
    // The flags are recorded before the caches are built, so that only the caches this call
    // created are released at the end and the caller's cache state comes back unchanged.
    const bool successorsWereBuilt = successorsBuilt_;
    const bool lookupWasBuilt = edgeLookup_.built;
    BuildCornerSuccessorCache();
    // Without successors nothing can be smoothed, because edge mapping needs each corner's next
    // point.
    if (!successorsBuilt_)
        return;
    BuildCornerEdgeIndex();
    KitArray<uint8_t> marked;
    // marked has one flag per control point. It stays empty when points is empty or sizing fails,
    // and then by-edge elements are skipped.
    if (!points.IsEmpty() && marked.SetSize(points.Count()))
        std::fill(marked.begin(), marked.end(), uint8_t(0));
    auto smooth = [&](int32_t corner)
    {
        const int32_t cp = ValidPoint(corners_[corner]);
        if (cp >= 0)
            corners[corner] = points[cp];
    };
    const int32_t elementCount = SmoothingElementCount();
    for (int32_t n = 0; n < elementCount; ++n)
    {
        LayerElementSmoothing* element = SmoothingElementAt(n);
        const LockedLayerValues<int32_t> values(element->DirectArray(), TypeCode::Integer);
        if (element->MappingMode() == LayerMappingMode::ByPolygon)
        {
            const bool indexed = element->UsesIndexArray();
            const LockedLayerValues<int32_t> indices(indexed ? element->IndexArray() : nullptr,
                                              TypeCode::Integer);
            for (int32_t t = 0; t < polygons_.Count(); ++t)
            {
                int32_t item = t, value = 0;
                // A polygon counts as smooth only when its value is greater than zero. With an
                // index array, polygon t reads the value at indices[t]. An unreadable index or
                // value leaves the polygon flat.
                if ((indexed && !indices.At(t, item)) || !values.At(item, value) || value <= 0)
                    continue;
                for (int32_t k = 0; k < polygons_[t].size; ++k)
                    smooth(polygons_[t].start + k);
            }
        }
        else if (element->MappingMode() == LayerMappingMode::ByEdge && !marked.IsEmpty())
        {
            // Per polygon: the points of its smooth sides, then its corners at those points.
            for (int32_t t = 0; t < polygons_.Count(); ++t)
            {
                const PolygonRecord& polygon = polygons_[t];
                bool any = false;
                for (int32_t k = 0; k < polygon.size; ++k)
                {
                    int32_t value = 0;
                    // Side k of polygon t runs from corners_[start+k] to successors_[start+k], so
                    // a smooth side marks both of its end points.
                    if (!values.At(EdgeOfCorner(t, k), value) || value <= 0)
                        continue;
                    for (int32_t cp : {corners_[polygon.start + k], successors_[polygon.start + k]})
                        if (ValidPoint(cp) >= 0)
                            marked[cp] = 1;
                    any = true;
                }
                if (!any)
                    continue;
                // For example, in a quad where only side 0 is smooth, corners 0 and 1 take point
                // normals and corners 2 and 3 keep their flat normals.
                for (int32_t k = 0; k < polygon.size; ++k)
                    if (ValidPoint(corners_[polygon.start + k]) >= 0 &&
                        marked[corners_[polygon.start + k]])
                        smooth(polygon.start + k);
                // The marks are cleared before the next polygon, so marked is all zero at the
                // start of each polygon. A point that is smooth in one polygon therefore does not
                // smooth a neighbour.
                for (int32_t k = 0; k < polygon.size; ++k)
                    for (int32_t cp : {corners_[polygon.start + k], successors_[polygon.start + k]})
                        if (ValidPoint(cp) >= 0)
                            marked[cp] = 0;
            }
        }
    }
    if (!lookupWasBuilt)
        ReleaseCornerEdgeIndex();
    if (!successorsWereBuilt)
        ReleaseCornerSuccessorCache();
}

LayerElement* FbxMesh::PrepareCornerVectors(int32_t kind, int32_t layer, const char* name)
{
    const int32_t n = corners_.Count();
    LayerElement* element = nullptr;
    // Any kind other than Normal or Tangent is prepared as binormals.
    if (kind == LayerKind::Normal)
        element = PrepareNormals(n);
    else if (kind == LayerKind::Tangent)
        element = PrepareTangents(n, layer, name);
    else
        element = PrepareBinormals(n, layer, name);
    if (!element)
        return nullptr;
    // The base chooses by control point when the counts happen to match, and sizes an empty
    // request by the control points: per-corner values are by polygon vertex, one per corner.
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    // ResizeExact runs only when the count differs, so an array that is already sized keeps its
    // contents.
    if (element->DirectArray()->Count() != n)
        element->DirectArray()->ResizeExact(n);
    return element;
}

bool FbxMesh::NormalsFollowWinding() const
{
    const MeshLayer* layer = LayerAt(0);
    LayerElementNormal* element = layer ? layer->Normals() : nullptr;
    if (!element)
        return false;
    // Any reference mode other than Direct is read through the index array, which must have one
    // entry per control point.
    const bool indexed = element->ReferenceMode() != LayerReferenceMode::Direct;
    const LockedLayerValues<Vec4d> stored(element->DirectArray(), TypeCode::Double4);
    const LockedLayerValues<int32_t> indices(indexed ? element->IndexArray() : nullptr,
                                      TypeCode::Integer);
    if (stored.Count() == 0 || (indexed && indices.Count() != ControlPointCount()))
        return false;
    KitArray<NormalAccumulator> sums;
    // The comparison uses counter-clockwise winding, so false here means that no stored normal
    // matched the counter-clockwise result.
    ComputeControlPointNormals(sums, false);
    for (int32_t i = 0; i < sums.Count(); ++i)
    {
        int32_t item = i;
        Vec4d normal;
        if ((indexed && !indices.At(i, item)) || !stored.At(item, normal))
            continue;
        // A single control point within 0.01, measured over xyz, is enough to return true. Points
        // whose index or value cannot be read are skipped.
        if ((normal - FinishNormal(sums[i])).Norm3() < 0.01)
            return true;
    }
    return false;
}

// --- Checks ---

bool FbxMesh::FindDegeneratePolygons(KitArray<int32_t>& polygons, bool detectOnly) const
{
    polygons.Clear();
    KitArray<int32_t> sorted;
    for (int32_t p = 0; p < polygons_.Count(); ++p)
    {
        const PolygonRecord& polygon = polygons_[p];
        const int32_t* corners = corners_.Items() + polygon.start;
        // Polygons with fewer than three corners are always listed, whether or not detectOnly is
        // set.
        if (polygon.size < 3)
        {
            polygons.Append(p);
            continue;
        }
        bool degenerate = false;
        for (int32_t k = 0; k + 1 < polygon.size && !degenerate; ++k)
            degenerate = corners[k] == -1;
        // A control point twice: pairwise for small polygons, by sorting large ones.
        bool repeated = false;
        // Polygons of up to 16 corners use the pairwise test, which needs no scratch array. Larger
        // polygons sort a copy and look for equal neighbours.
        if (polygon.size <= 16)
        {
            for (int32_t i = 0; i < polygon.size && !repeated; ++i)
                for (int32_t j = i + 1; j < polygon.size && !repeated; ++j)
                    repeated = corners[i] == corners[j];
        }
        else if (sorted.SetSize(polygon.size))
        {
            std::copy(corners, corners + polygon.size, sorted.Items());
            std::sort(sorted.begin(), sorted.end());
            repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        // With detectOnly set, the search stops at the first polygon that repeats a point.
        // Polygons that are only short or only contain -1 are still collected and reported through
        // the final return.
        if (repeated && detectOnly)
        {
            polygons.Append(p);
            return true;
        }
        if (degenerate || repeated)
            polygons.Append(p);
    }
    return !polygons.IsEmpty();
}

bool FbxMesh::HasDegeneratePolygons() const
{
    KitArray<int32_t> polygons;
    return FindDegeneratePolygons(polygons, true);
}

int32_t FbxMesh::DeleteDegeneratePolygons()
{
    KitArray<int32_t> polygons;
    FindDegeneratePolygons(polygons, false);
    // The return value is the number of polygons found and passed to DeletePolygons.
    DeletePolygons(polygons.Items(), polygons.Count());
    return polygons.Count();
}

// --- Creases, holes, smoothing ---

LayerElement* FbxMesh::DirectElement(int32_t kind, LayerMappingMode mapping) const
{
    const MeshLayer* layer = NthLayerOfKind(0, kind, false);
    LayerElement* element = layer ? layer->ElementOfKind(kind, false) : nullptr;
    // Only an element with the requested mapping and direct reference mode is accepted. Any other
    // element is treated as absent, so the accessors return default values or false.
    return element && element->MappingMode() == mapping &&
                   element->ReferenceMode() == LayerReferenceMode::Direct
               ? element
               : nullptr;
}

namespace
{

template <class T>
T ValueAt(const LayerElement* element, int32_t index, int32_t limit, PropertyTypeCode type)
{
    // A missing element or an index outside [0, limit) yields a value-initialised T, which is 0.0
    // for creases and false for holes.
    T value{};
    if (element && index >= 0 && index < limit)
        element->DirectArray()->CopyAt(index, &value, type);
    return value;
}

template <class T>
bool StoreValueAt(LayerElement* element, int32_t index, int32_t limit, T value,
                  PropertyTypeCode type)
{
    // Stores fail on an empty direct array even when the index is within the edge, point or
    // polygon count.
    return element && index >= 0 && index < limit && element->DirectArray()->Count() > 0 &&
           element->DirectArray()->OverwriteAt(index, &value, type);
}

template <class T> bool StoreAllValues(LayerElement* element, const T* values, PropertyTypeCode type)
{
    if (!element || !values)
        return false;
    LayerDataArray& array = *element->DirectArray();
    // array.Count() values are read from the input, so the caller's buffer must hold at least that
    // many.
    return array.AssignValues(values, array.Count(), type);
}

bool DirectArrayOf(LayerElement* element, LayerDataArray*& values)
{
    // The out parameter is set to null when the element is missing, so callers never keep a stale
    // pointer.
    values = element ? element->DirectArray() : nullptr;
    return values != nullptr;
}

} // namespace

double FbxMesh::EdgeCreaseAt(int32_t edge) const
{
    return ValueAt<double>(DirectElement(LayerKind::EdgeCrease, LayerMappingMode::ByEdge), edge,
                           EdgeCount(), TypeCode::Double);
}

bool FbxMesh::EdgeCreaseArray(LayerDataArray*& values) const
{
    return DirectArrayOf(DirectElement(LayerKind::EdgeCrease, LayerMappingMode::ByEdge), values);
}

bool FbxMesh::StoreEdgeCrease(int32_t edge, double value)
{
    return StoreValueAt(DirectElement(LayerKind::EdgeCrease, LayerMappingMode::ByEdge), edge,
                        EdgeCount(), value, TypeCode::Double);
}

bool FbxMesh::StoreAllEdgeCreases(const double* values)
{
    return StoreAllValues(DirectElement(LayerKind::EdgeCrease, LayerMappingMode::ByEdge), values,
                          TypeCode::Double);
}

double FbxMesh::VertexCreaseAt(int32_t controlPoint) const
{
    return ValueAt<double>(DirectElement(LayerKind::VertexCrease, LayerMappingMode::ByVertice),
                           controlPoint, ControlPointCount(), TypeCode::Double);
}

bool FbxMesh::VertexCreaseArray(LayerDataArray*& values) const
{
    return DirectArrayOf(DirectElement(LayerKind::VertexCrease, LayerMappingMode::ByVertice),
                         values);
}

bool FbxMesh::StoreVertexCrease(int32_t controlPoint, double value)
{
    return StoreValueAt(DirectElement(LayerKind::VertexCrease, LayerMappingMode::ByVertice),
                        controlPoint, ControlPointCount(), value, TypeCode::Double);
}

bool FbxMesh::StoreAllVertexCreases(const double* values)
{
    return StoreAllValues(DirectElement(LayerKind::VertexCrease, LayerMappingMode::ByVertice),
                          values, TypeCode::Double);
}

bool FbxMesh::HoleAt(int32_t polygon) const
{
    return ValueAt<bool>(DirectElement(LayerKind::Hole, LayerMappingMode::ByPolygon), polygon,
                         PolygonCount(), TypeCode::Bool);
}

bool FbxMesh::HoleArray(LayerDataArray*& values) const
{
    return DirectArrayOf(DirectElement(LayerKind::Hole, LayerMappingMode::ByPolygon), values);
}

bool FbxMesh::StoreHole(int32_t polygon, bool value)
{
    return StoreValueAt(DirectElement(LayerKind::Hole, LayerMappingMode::ByPolygon), polygon,
                        PolygonCount(), value, TypeCode::Bool);
}

bool FbxMesh::StoreAllHoles(const bool* values)
{
    return StoreAllValues(DirectElement(LayerKind::Hole, LayerMappingMode::ByPolygon), values,
                          TypeCode::Bool);
}

int32_t FbxMesh::SmoothingIndexCount() const
{
    const MeshLayer* layer = LayerAt(0);
    const LayerElement* element = layer ? layer->Smoothing() : nullptr;
    // -1 is returned when there is no layer 0 or no smoothing element, which is distinct from an
    // empty index array.
    return element ? element->IndexArray()->Count() : -1;
}

} // namespace kit
