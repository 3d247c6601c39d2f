/*
 * Builds and queries the mesh's polygon records and corner array, and keeps layer 0's per-polygon
 * material and texture indices and its diffuse UV indices in step as polygons and corners are
 * appended. Each method here that changes corners or polygon starts and sizes calls DropLookups,
 * so the edge look-up and the successor cache are never read against a different topology. Bulk
 * appends size both arrays once, roll the corners back when the polygons cannot grow, then fill
 * the records and write -1 indices as StartPolygon would. Read accessors answer -1 for any polygon
 * or corner out of range.
 */
#include "geometry/FbxMesh.h"

#include <cstring>

namespace kit
{

namespace
{

// Entry n - 1 of a by-polygon indexed element's index array takes the value, the array holding
// exactly n entries: what each new polygon does to the material and texture indices.
void StorePolygonIndex(LayerElement* element, int32_t n, int32_t value)
{
    // Only by-polygon elements with an index array get an entry; others, such as the material
    // element MaterialStep makes without mapping, are left alone.
    if (!element || element->MappingMode() != LayerMappingMode::ByPolygon ||
        !element->UsesIndexArray())
        return;
    LayerDataArray& indices = *element->IndexArray();
    // Appending keeps the growth doubling while polygons arrive one by one.
    if (indices.Count() == n - 1)
    {
        indices.Append(&value, TypeCode::Integer);
        return;
    }
    // When the array is out of step, say n = 5 with 2 entries, ResizeExact brings it to exactly 5
    // and only entry 4 is written here, so entries 2 and 3 are not.
    if (indices.ResizeExact(n))
        indices.OverwriteAt(n - 1, &value, TypeCode::Integer);
}

// The state StorePolygonIndex leaves after polygons first .. count - 1 were started with -1.
void StoreUnsetPolygonIndices(LayerElement* element, int32_t first, int32_t count)
{
    if (!element || element->MappingMode() != LayerMappingMode::ByPolygon ||
        !element->UsesIndexArray())
        return;
    LayerDataArray& indices = *element->IndexArray();
    // Resizing comes before the early return so an array longer than count is cut back even when
    // no polygon is new; count == first leaves nothing to fill.
    if (!indices.ResizeExact(count) || count == first)
        return;
    // The ints are written through a locked block, released with the same type code.
    void* block = indices.LockData(kReadWriteAccess, TypeCode::Integer);
    if (!block)
        return;
    int32_t* values = static_cast<int32_t*>(block);
    // Example: first 3 and count 6 set entries 3, 4 and 5 to -1, as three StartPolygon calls with
    // index -1 would.
    for (int32_t i = first; i < count; ++i)
        values[i] = -1;
    indices.ReleaseData(block, TypeCode::Integer);
}

// The corner of a negative "PolygonVertexIndex" value: -v - 1, the most negative value
// counting as -INT32_MAX.
int32_t LastCornerOf(int32_t value)
{
    // Negating INT32_MIN overflows, so it takes INT32_MAX - 1, the result -(-INT32_MAX) - 1 gives;
    // -1 gives 0 and -5 gives 4.
    return value == INT32_MIN ? INT32_MAX - 1 : -value - 1;
}

} // namespace

FbxMesh* FbxMesh::AsMesh(FbxObject* object)
{
    // The static_cast rests on the runtime class check; null and other classes give null.
    return object && object->RuntimeClassIsA(ClassId) ? static_cast<FbxMesh*>(object) : nullptr;
}

const FbxMesh* FbxMesh::AsMesh(const FbxObject* object)
{
    return AsMesh(const_cast<FbxObject*>(object));
}

// --- Building ---

void FbxMesh::StartPolygon(int32_t material, int32_t texture, int32_t group, bool legacyTexture)
{
    // MaterialStep and TextureStep use LayerAt(0) without a check, so layer 0 must exist first.
    if (!LayerMadeUpTo(0))
        return;
    DropLookups();
    // The new polygon starts at the current end of the corners with none of its own; a failed
    // append skips the index steps, keeping element indices one per existing polygon.
    if (polygons_.Append({corners_.Count(), 0, group}) < 0)
        return;
    // MaterialStep takes polygons_.Count() as n, so it must run after the append.
    MaterialStep(material);
    if (legacyTexture)
        TextureStep(LayerKind::FirstChannel, texture);
}

void FbxMesh::StartPolygonWithTextures(int32_t material, const int32_t* textures)
{
    if (!LayerMadeUpTo(0))
        return;
    DropLookups();
    if (polygons_.Append({corners_.Count(), 0, -1}) < 0)
        return;
    MaterialStep(material);
    // textures is read at every kind from FirstChannel through LastChannel, so it needs an entry
    // for each.
    for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        TextureStep(kind, textures[kind]);
}

void FbxMesh::MaterialStep(int32_t material)
{
    MeshLayer* layer = LayerAt(0);
    const int32_t n = polygons_.Count();
    if (!layer->Materials())
    {
        // An element is made only on the first polygon and only for a real index; later polygons
        // without an element store nothing.
        if (n != 1 || material == -1)
            return;
        // Made without mapping, so it takes no index yet.
        if (LayerElementMaterial* element = LayerElementMaterial::Create(this, ""))
            layer->AssignMaterials(element);
        return;
    }
    // Entry n - 1 takes the index, n counting the new polygon.
    StorePolygonIndex(layer->Materials(), n, material);
}

void FbxMesh::TextureStep(int32_t channelKind, int32_t texture)
{
    MeshLayer* layer = LayerAt(0);
    const int32_t n = polygons_.Count();
    if (!layer->Textures(channelKind))
    {
        if (n != 1 || texture == -1)
            return;
        if (LayerElementTexture* element = LayerElementTexture::Create(this, ""))
            layer->AssignTextures(channelKind, element);
        return;
    }
    StorePolygonIndex(layer->Textures(channelKind), n, texture);
}

void FbxMesh::AppendPolygonCorner(int32_t controlPoint, int32_t uvIndex)
{
    // Without a polygon there is nowhere to count the corner; a failed append leaves the polygon's
    // size unchanged.
    if (polygons_.IsEmpty() || corners_.Append(controlPoint) < 0)
        return;
    DropLookups();
    // The last record's size counts the corners appended since its StartPolygon, which holds
    // because corners are only ever appended at the end.
    ++polygons_.Last().size;
    if (uvIndex == -1)
        return;
    // Asked with make set, so the element (and layer 0) can be created here even when its mapping
    // then rules the index out.
    LayerElementUV* uvs = Layer0UVs(LayerKind::FirstChannel, true);
    if (!uvs || uvs->MappingMode() != LayerMappingMode::ByPolygonVertex ||
        uvs->ReferenceMode() != LayerReferenceMode::IndexToDirect)
        return;
    LayerDataArray& indices = *uvs->IndexArray();
    const int32_t c = corners_.Count();
    // The catch-up rule of StorePolygonIndex, keyed by corner count: global corner c - 1 gets
    // entry c - 1.
    if (indices.Count() == c - 1)
        indices.Append(&uvIndex, TypeCode::Integer);
    else if (indices.ResizeExact(c))
        indices.OverwriteAt(c - 1, &uvIndex, TypeCode::Integer);
}

bool FbxMesh::ReservePolygons(int32_t polygonCount, int32_t cornerCount)
{
    // The sums are checked against INT32_MAX before adding, so the additions below cannot
    // overflow.
    if (polygonCount < 0 || cornerCount < 0 || polygonCount > INT32_MAX - polygons_.Count() ||
        cornerCount > INT32_MAX - corners_.Count())
        return false;
    // A zero count reserves nothing and succeeds.
    return (polygonCount == 0 || polygons_.ReserveCapacity(polygons_.Count() + polygonCount)) &&
           (cornerCount == 0 || corners_.ReserveCapacity(corners_.Count() + cornerCount));
}

bool FbxMesh::AppendPolygonVertexIndices(const int32_t* values, size_t count)
{
    if (count == 0)
        return true;
    if (!values)
        return false;
    size_t ended = 0;
    for (size_t i = 0; i < count; ++i)
        ended += values[i] < 0 ? 1 : 0;
    // Each negative value ends a polygon and a trailing run of non-negative values adds one open
    // polygon; {0, 1, -3, 3, 4} gives ended 1 and added 2.
    const size_t added = ended + (values[count - 1] < 0 ? 0 : 1);
    const int32_t oldPolygons = polygons_.Count();
    const int32_t oldCorners = corners_.Count();
    if (count > size_t(INT32_MAX - oldCorners) || added > size_t(INT32_MAX - oldPolygons))
        return false;
    if (!LayerMadeUpTo(0) || !corners_.SetSize(oldCorners + int32_t(count)))
        return false;
    if (!polygons_.SetSize(oldPolygons + int32_t(added)))
    {
        // Rolls the corners back so a failure leaves both arrays at their old sizes.
        corners_.SetSize(oldCorners);
        return false;
    }
    DropLookups();

    // The pointers are taken after both resizes, since SetSize may move the items.
    int32_t* corner = corners_.Items() + oldCorners;
    PolygonRecord* polygon = polygons_.Items() + oldPolygons;
    int32_t start = oldCorners;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t value = values[i];
        if (value >= 0)
        {
            corner[i] = value;
            continue;
        }
        corner[i] = LastCornerOf(value);
        // end is one past the closing corner; oldCorners 10 and i 2 give end 13 and the record
        // {10, 3, -1}.
        const int32_t end = oldCorners + int32_t(i) + 1;
        *polygon++ = {start, end - start, -1};
        start = end;
    }
    // start falls short of the corner count only when the last value was non-negative, the open
    // polygon counted in added.
    if (start < corners_.Count())
        *polygon = {start, corners_.Count() - start, -1};

    // What StartPolygon (-1, -1, -1, true) leaves in indexed per-polygon elements.
    MeshLayer* layer = LayerAt(0);
    StoreUnsetPolygonIndices(layer->Materials(), oldPolygons, polygons_.Count());
    StoreUnsetPolygonIndices(layer->Textures(LayerKind::FirstChannel), oldPolygons,
                             polygons_.Count());
    return true;
}

int32_t* FbxMesh::AppendUniformPolygons(int32_t count, int32_t size)
{
    const int32_t oldPolygons = polygons_.Count();
    const int32_t oldCorners = corners_.Count();
    // The product is taken in 64 bits so it cannot overflow before the comparison; once it passes,
    // count * size fits in int32_t for SetSize.
    if (count < 1 || size < 1 || count > INT32_MAX - oldPolygons ||
        int64_t(count) * size > INT32_MAX - oldCorners)
        return nullptr;
    if (!LayerMadeUpTo(0) || !corners_.SetSize(oldCorners + count * size))
        return nullptr;
    if (!polygons_.SetSize(oldPolygons + count))
    {
        corners_.SetSize(oldCorners);
        return nullptr;
    }
    DropLookups();
    PolygonRecord* polygon = polygons_.Items() + oldPolygons;
    // Polygon i starts i * size corners past the old end; oldCorners 6 and size 3 give starts 6, 9
    // and 12.
    for (int32_t i = 0; i < count; ++i)
        polygon[i] = {oldCorners + i * size, size, -1};
    MeshLayer* layer = LayerAt(0);
    StoreUnsetPolygonIndices(layer->Materials(), oldPolygons, polygons_.Count());
    StoreUnsetPolygonIndices(layer->Textures(LayerKind::FirstChannel), oldPolygons,
                             polygons_.Count());
    // The returned corners hold whatever SetSize left there until the caller fills them.
    return corners_.Items() + oldCorners;
}

// --- Polygons and corners ---

int32_t FbxMesh::PolygonSizeAt(int32_t polygon) const
{
    return polygon >= 0 && polygon < polygons_.Count() ? polygons_[polygon].size : -1;
}

int32_t FbxMesh::GlobalCorner(int32_t polygon, int32_t corner) const
{
    if (polygon < 0 || polygon >= polygons_.Count() || corner < 0 ||
        corner >= polygons_[polygon].size)
        return -1;
    return polygons_[polygon].start + corner;
}

int32_t FbxMesh::PolygonVertexAt(int32_t polygon, int32_t corner) const
{
    const int32_t global = GlobalCorner(polygon, corner);
    // The stored control point is returned as is, even when it lies outside the control points.
    return global < 0 ? -1 : corners_[global];
}

int32_t FbxMesh::PolygonFirstCorner(int32_t polygon) const
{
    return polygon >= 0 && polygon < polygons_.Count() ? polygons_[polygon].start : -1;
}

int32_t FbxMesh::GroupOfPolygon(int32_t polygon) const
{
    return polygon >= 0 && polygon < polygons_.Count() ? polygons_[polygon].group : -1;
}

void FbxMesh::AssignPolygonGroups(const int32_t* groups, int32_t fill)
{
    // A non-null groups needs one entry per polygon; groups are no part of the look-ups, so
    // nothing is dropped.
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        polygons_[p].group = groups ? groups[p] : fill;
}

int32_t FbxMesh::PolygonOfCorner(int32_t corner) const
{
    if (corner < 0 || corner >= corners_.Count())
        return -1;
    // The last polygon starting at or before the corner; empty polygons before it share its
    // start, so it is the one that can hold the corner.
    int32_t low = 0, high = polygons_.Count();
    while (low < high)
    {
        // low ends at the first record starting past the corner; with starts {0, 3, 3, 7}, corner
        // 5 ends with low 3, giving polygon 2.
        const int32_t middle = low + (high - low) / 2;
        if (polygons_[middle].start <= corner)
            low = middle + 1;
        else
            high = middle;
    }
    const int32_t polygon = low - 1;
    // A corner past the end of the polygon found gives -1, as for corners appended with no polygon
    // over them.
    if (polygon < 0 || corner >= polygons_[polygon].start + polygons_[polygon].size)
        return -1;
    return polygon;
}

int32_t FbxMesh::SuccessorPoint(int32_t corner) const
{
    // Once built, the cache answers alone; DropLookups releases it whenever the topology changes.
    if (successorsBuilt_)
        return corner >= 0 && corner < successors_.Count() ? successors_[corner] : -1;
    const int32_t polygon = PolygonOfCorner(corner);
    if (polygon < 0)
        return -1;
    const PolygonRecord& record = polygons_[polygon];
    // The last corner wraps to the first: for a polygon {start 4, size 3}, corner 6 gives the
    // control point of corner 4.
    return corners_[corner + 1 < record.start + record.size ? corner + 1 : record.start];
}

bool FbxMesh::AllTriangles() const
{
    for (const PolygonRecord& polygon : polygons_)
        if (polygon.size != 3)
            return false;
    // A mesh without polygons counts as all triangles.
    return true;
}

bool FbxMesh::SameTopologyAs(const FbxMesh* other) const
{
    if (!other || other->ControlPointCount() != ControlPointCount() ||
        other->polygons_.Count() != polygons_.Count() ||
        other->corners_.Count() != corners_.Count())
        return false;
    for (int32_t i = 0; i < polygons_.Count(); ++i)
        if (polygons_[i].size != other->polygons_[i].size)
            return false;
    // With counts and sizes equal, a bytewise comparison checks every corner's control point; an
    // empty array skips memcmp, its Items being null.
    return corners_.IsEmpty() || std::memcmp(corners_.Items(), other->corners_.Items(),
                                             size_t(corners_.Count()) * sizeof(int32_t)) == 0;
}

// --- Object slots ---

void FbxMesh::DropLookups()
{
    if (edgeLookup_.built)
        edgeLookup_.Release();
    if (successorsBuilt_)
        ReleaseCornerSuccessorCache();
}

void FbxMesh::Reset()
{
    DropLookups();
    polygons_.Clear();
    corners_.Clear();
    edges_.Clear();
    ResizeControlPoints(0);
    ClearLayers();
    // The subdivision settings go back to the defaults the fields start with.
    smoothness_ = previewLevels_ = renderLevels_ = boundaryRule_ = 0;
    displaySubdivisions_ = preserveBorders_ = preserveHardEdges_ = propagateHardness_ = false;
}

void FbxMesh::ClearPolygons()
{
    DropLookups();
    polygons_.Clear();
    corners_.Clear();
}

FbxObject* FbxMesh::CopyFrom(const FbxObject& other)
{
    // Copying onto itself or from another class changes nothing and still returns this mesh.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& mesh = static_cast<const FbxMesh&>(other);
    ParentClass::CopyFrom(other);
    // The look-ups are not copied; once dropped they are made again on demand for the copied
    // topology.
    DropLookups();
    polygons_ = mesh.polygons_;
    corners_ = mesh.corners_;
    edges_ = mesh.edges_;
    smoothness_ = mesh.smoothness_;
    previewLevels_ = mesh.previewLevels_;
    renderLevels_ = mesh.renderLevels_;
    displaySubdivisions_ = mesh.displaySubdivisions_;
    boundaryRule_ = mesh.boundaryRule_;
    preserveBorders_ = mesh.preserveBorders_;
    preserveHardEdges_ = mesh.preserveHardEdges_;
    propagateHardness_ = mesh.propagateHardness_;
    return this;
}

void FbxMesh::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // Reset after the parent's set-up leaves a mesh with no polygons, layers, control points or
    // settings.
    Reset();
}

void FbxMesh::TearDown(bool recursive)
{
    // The mesh's own arrays and layers are freed before the parent tears down.
    Reset();
    ParentClass::TearDown(recursive);
}

void FbxMesh::TrimMemory()
{
    // Fit only gives back spare capacity; no count changes, so the look-ups stay valid.
    polygons_.Fit();
    corners_.Fit();
    edges_.Fit();
    edgeLookup_.cornerEdges.Fit();
    successors_.Fit();
    ParentClass::TrimMemory();
}

} // namespace kit
