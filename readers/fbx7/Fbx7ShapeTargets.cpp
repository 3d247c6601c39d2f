// After a 7.x read, every sparse blend-shape target (control-point indices of its base with one
// offset each) becomes a full target: one absolute point per base point and, on a mesh, normals
// computed from the moved points. A weight property named like the shape on the base or its
// node, as older files animate it, moves to the channel's "DeformPercent".
//
// Indices outside the base, duplicate indices and missing normal offsets are skipped, so the
// pass never reads or writes outside an array; a scene whose full targets would pass a fixed
// size is refused before any shape grows. A scratch copy of the base (without its deformers)
// computes the moved normals; the shapes are taken base by base, so each base is copied once
// however the file orders its shapes. The target's normals keep the mapping of the base's: by
// point or corner as the moved mesh computes them, by polygon one per polygon from its moved
// points; by edge or one for all, no computed normal has that shape, so they stay the base's.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/ShapeWeightMover.h"
#include "foundation/KitStatus.h"
#include "geometry/ControlPointCornerMap.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/MeshLayer.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

constexpr double kTolerance = 1e-6;
// Each shape grows to the size of its base however little the file says of it, so a small file
// can ask for shapes x base points values. What the pass would write and walk is counted before
// any shape grows, and a scene past this many values is refused: the targets then hold at most
// 4 GiB, and the largest face rigs (hundreds of shapes on tens of thousands of points, normals
// by corner) still fit.
constexpr uint64_t kMaxExpandedValues = uint64_t(1) << 27;
// Slot of a base point that no shape index names; kAdded marks one the normal pass added.
constexpr int32_t kUnlisted = -2;
constexpr int32_t kAdded = -1;

bool Near(const Vec4d& a, const Vec4d& b)
{
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance && std::fabs(a.w - b.w) <= kTolerance;
}

Vec4d UnitSum(const Vec4d& base, const Vec4d& offset)
{
    Vec4d sum = base + offset;
    sum.Unitize3();
    return sum;
}

// The polygon's normal from the points its corners name, the corner normals' formula summed
// over its corners (larger corners weigh more), x, y, z unit length and w 1 as computed normals
// have it. A corner naming no point counts as the origin.
Vec4d PolygonNormal(const PolygonRecord& polygon, const int32_t* cornerPoints, const Vec4d* points,
                    int32_t pointCount)
{
    const auto position = [&](int32_t corner)
    {
        const int32_t p = cornerPoints[polygon.start + corner];
        return p >= 0 && p < pointCount ? points[p] : Vec4d(0, 0, 0, 0);
    };
    Vec4d sum(0, 0, 0, 0);
    for (int32_t k = 0; k < polygon.size; ++k)
    {
        const Vec4d here = position(k);
        const Vec4d toNext = position(k + 1 < polygon.size ? k + 1 : 0) - here;
        const Vec4d toPrevious = position(k > 0 ? k - 1 : polygon.size - 1) - here;
        sum += toNext.Cross3(toPrevious);
    }
    sum.Unitize3();
    sum.w = 1.0;
    return sum;
}

// The values of a layer array of four doubles, copied out into vectors (kept capacity).
void CopyVectors(LayerDataArray* array, std::vector<Vec4d>& vectors)
{
    vectors.clear();
    const int32_t count = array ? array->Count() : 0;
    if (count <= 0)
        return;
    if (void* block = array->LockData(kReadAccess, TypeCode::Double4))
    {
        const Vec4d* values = static_cast<const Vec4d*>(block);
        vectors.assign(values, values + count);
        array->ReleaseData(block, TypeCode::Double4);
    }
}

// The normal element of the base's layer 0: its mapping is the target's, its values the base's.
const LayerElementNormal* Layer0Normals(const FbxMesh& base)
{
    const MeshLayer* layer = base.LayerAt(0);
    return layer ? layer->Normals() : nullptr;
}

// How many normals the element holds for the items its mapping names: one per index when it
// goes through its index array, else one per value.
int32_t MappedNormalCount(const LayerElementNormal& element)
{
    const LayerDataArray* array =
        element.UsesIndexArray() ? element.IndexArray() : element.DirectArray();
    return array ? std::max(array->Count(), 0) : 0;
}

// The element's normal of every mapped item, read through the index array when it has one; an
// index outside the values gives a zero normal.
void CopyMappedNormals(const LayerElementNormal& element, std::vector<Vec4d>& values,
                       std::vector<Vec4d>& normals)
{
    if (!element.UsesIndexArray())
    {
        CopyVectors(element.DirectArray(), normals);
        return;
    }
    CopyVectors(element.DirectArray(), values);
    normals.assign(size_t(MappedNormalCount(element)), Vec4d(0, 0, 0, 0));
    if (normals.empty())
        return;
    LayerDataArray& indexArray = *element.IndexArray();
    if (void* block = indexArray.LockData(kReadAccess, TypeCode::Integer))
    {
        const int32_t* indices = static_cast<const int32_t*>(block);
        for (size_t i = 0; i < normals.size(); ++i)
            if (indices[i] >= 0 && size_t(indices[i]) < values.size())
                normals[i] = values[size_t(indices[i])];
        indexArray.ReleaseData(block, TypeCode::Integer);
    }
}

// A shape with the channel and base geometry it belongs to.
struct ShapeOnBase
{
    FbxShape* shape;
    FbxBlendShapeChannel* channel;
    FbxGeometry* base;
};

// Full points and normals of the shapes, one at a time; shapes of one base should come
// together, as the scratch copy is renewed whenever the base changes.
class ShapeTargetPass
{
public:
    explicit ShapeTargetPass(FbxScene& scene) : scene_(scene) {}
    ~ShapeTargetPass()
    {
        if (scratch_)
            scratch_->DropObject(false);
    }
    ShapeTargetPass(const ShapeTargetPass&) = delete;
    ShapeTargetPass& operator=(const ShapeTargetPass&) = delete;

    void Convert(FbxShape& shape, const FbxGeometry& base);

private:
    void ConvertPositions(FbxShape& shape, const FbxGeometry& base);
    void ConvertNormals(FbxShape& shape, const FbxMesh& base);
    bool RefreshScratch(const FbxMesh& base);
    void NormalsByCorner(FbxShape& shape, const FbxMesh& base,
                         const std::vector<Vec4d>& baseNormals, Vec4d* normals,
                         int32_t normalCount);
    void NormalsByPolygon(FbxShape& shape, const FbxMesh& base,
                          const std::vector<Vec4d>& baseNormals, Vec4d* normals,
                          int32_t normalCount);
    // A base point no index names joins the shape's indices: its normals changed.
    void AppendChangedPoint(FbxShape& shape, int32_t point);

    FbxScene& scene_;
    // Per shape: its indices and offsets as read, and each base point's position among them.
    std::vector<int32_t> indices_;
    std::vector<Vec4d> offsets_;
    std::vector<Vec4d> normalOffsets_;
    bool zeroNormals_ = true;
    std::vector<int32_t> slots_;
    // The normals the moved scratch mesh computes, and the points whose corners may change.
    std::vector<Vec4d> computed_;
    std::vector<int32_t> affected_;
    std::vector<bool> listed_;
    std::vector<bool> polygonSeen_;
    // The scratch copy of the last mesh base, with its corner and neighbour lists and the
    // base's own normals (those of its layer-0 element, one per mapped item; none when it has
    // no element) with the element's values they were read through.
    FbxMesh* scratch_ = nullptr;
    const FbxMesh* scratchBase_ = nullptr;
    bool sameTopology_ = false;
    ControlPointCornerMap corners_;
    ControlPointCornerMap neighbours_;
    bool baseHasNormals_ = false;
    std::vector<Vec4d> baseNormals_;
    std::vector<Vec4d> baseValues_;
};

void ShapeTargetPass::Convert(FbxShape& shape, const FbxGeometry& base)
{
    ConvertPositions(shape, base);
    if (const FbxMesh* mesh = FbxMesh::AsMesh(&base))
        ConvertNormals(shape, *mesh);
}

void ShapeTargetPass::ConvertPositions(FbxShape& shape, const FbxGeometry& base)
{
    const int32_t n = shape.IndexCount();
    const int32_t h = base.ControlPointCount();
    indices_.assign(shape.Indices(), shape.Indices() + n);
    offsets_.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k)
        offsets_[size_t(k)] = shape.ControlPointCopy(k);
    // The first of duplicate indices keeps its slot; the others are skipped.
    slots_.assign(size_t(h), kUnlisted);
    for (int32_t k = 0; k < n; ++k)
        if (indices_[size_t(k)] >= 0 && indices_[size_t(k)] < h &&
            slots_[size_t(indices_[size_t(k)])] == kUnlisted)
            slots_[size_t(indices_[size_t(k)])] = k;

    if (!shape.ResetControlPoints(h) || h == 0)
        return;
    Vec4d* points = shape.ControlPointArray();
    std::copy(base.ControlPointArray(), base.ControlPointArray() + h, points);
    for (int32_t p = 0; p < h; ++p)
    {
        const int32_t k = slots_[size_t(p)];
        if (k < 0)
            continue;
        points[p].x += offsets_[size_t(k)].x;
        points[p].y += offsets_[size_t(k)].y;
        points[p].z += offsets_[size_t(k)].z;
    }
}

// The scratch mesh becomes a copy of a new base: points, polygons, edges and layers, without the
// base's deformers (a clone's copy leaves them out).
bool ShapeTargetPass::RefreshScratch(const FbxMesh& base)
{
    if (!scratch_)
        scratch_ = FbxMesh::MakeInManager(scene_.OwnerManager(), "tempWork");
    if (!scratch_)
        return false;
    if (scratchBase_ == &base)
        return true;
    scratch_->SetFlags(FbxObject::kCloneInProgress, true);
    scratch_->CopyFrom(base);
    scratch_->SetFlags(FbxObject::kCloneInProgress, false);
    scratchBase_ = &base;
    sameTopology_ = scratch_->SameTopologyAs(&base);
    const LayerElementNormal* baseElement = Layer0Normals(base);
    baseHasNormals_ = baseElement != nullptr;
    if (baseElement)
        CopyMappedNormals(*baseElement, baseValues_, baseNormals_);
    else
        baseNormals_.clear();
    const int32_t h = base.ControlPointCount();
    corners_.Build(scratch_);
    neighbours_.Clear();
    if (h > 0 && neighbours_.AllocateLists(h))
    {
        scratch_->BuildCornerSuccessorCache();
        for (int32_t e = 0; e < scratch_->EdgeCount(); ++e)
        {
            int32_t a;
            int32_t b;
            scratch_->EdgeVertices(e, a, b);
            if (a < 0 || a >= h || b < 0 || b >= h)
                continue;
            neighbours_.ListAt(a)->Append(b);
            neighbours_.ListAt(b)->Append(a);
        }
        scratch_->ReleaseCornerSuccessorCache();
    }
    return true;
}

void ShapeTargetPass::ConvertNormals(FbxShape& shape, const FbxMesh& base)
{
    if (!shape.LayerAt(0))
        shape.AddLayer();
    MeshLayer* layer = shape.LayerAt(0);
    if (!layer)
        return;
    LayerElementNormal* element = layer->Normals();
    if (!element)
    {
        element = LayerElementNormal::Create(&shape, "");
        if (!element)
            return;
        layer->AssignNormals(element);
    }
    const LayerElementNormal* baseElement = Layer0Normals(base);
    const LayerMappingMode mapping =
        baseElement ? baseElement->MappingMode() : LayerMappingMode::ByVertice;
    element->SetMappingMode(mapping);
    element->SetReferenceMode(LayerReferenceMode::Direct);
    const bool byPoint = mapping == LayerMappingMode::ByVertice;
    const bool byCorner = mapping == LayerMappingMode::ByPolygonVertex;

    CopyVectors(element->DirectArray(), normalOffsets_);
    zeroNormals_ = std::all_of(normalOffsets_.begin(), normalOffsets_.end(),
                               [](const Vec4d& v) { return Near(v, Vec4d(0, 0, 0, 0)); });

    if (!RefreshScratch(base))
        return;
    const int32_t h = shape.ControlPointCount();
    if (scratch_->ControlPointCount() != h)
        return;
    std::copy(shape.ControlPointArray(), shape.ControlPointArray() + h,
              scratch_->ControlPointArray());
    // Only point and corner normals are computed; the base has an element for the others.
    computed_.clear();
    if (byPoint || byCorner)
    {
        scratch_->ComputeNormals(true, byPoint, false);
        CopyVectors(scratch_->LayerNormals(), computed_);
    }
    const std::vector<Vec4d>& baseNormals = baseHasNormals_ ? baseNormals_ : computed_;

    LayerDataArray& target = *element->DirectArray();
    const std::vector<Vec4d>& start = byPoint ? computed_ : baseNormals;
    if (!target.ResizeExact(int32_t(start.size())) || start.empty())
        return;
    void* block = target.LockData(kReadWriteAccess, TypeCode::Double4);
    if (!block)
        return;
    Vec4d* normals = static_cast<Vec4d*>(block);
    const int32_t normalCount = int32_t(start.size());
    std::copy(start.begin(), start.end(), normals);
    if (byPoint)
    {
        if (!zeroNormals_)
            for (int32_t p = 0; p < h && p < normalCount; ++p)
            {
                const int32_t k = slots_[size_t(p)];
                if (k >= 0 && size_t(k) < normalOffsets_.size() && size_t(p) < baseNormals.size())
                    normals[p] = UnitSum(baseNormals[size_t(p)], normalOffsets_[size_t(k)]);
            }
    }
    else if (byCorner)
        NormalsByCorner(shape, base, baseNormals, normals, normalCount);
    else if (mapping == LayerMappingMode::ByPolygon)
        NormalsByPolygon(shape, base, baseNormals, normals, normalCount);
    target.ReleaseData(block, TypeCode::Double4);
}

// Only the corners around the moved points can change: the shape's own points and their
// neighbours along the edges.
void ShapeTargetPass::NormalsByCorner(FbxShape& shape, const FbxMesh& base,
                                      const std::vector<Vec4d>& baseNormals, Vec4d* normals,
                                      int32_t normalCount)
{
    const int32_t h = base.ControlPointCount();
    affected_.clear();
    listed_.assign(size_t(h), false);
    for (int32_t index : indices_)
        if (index >= 0 && index < h && !listed_[size_t(index)])
        {
            listed_[size_t(index)] = true;
            affected_.push_back(index);
        }
    for (size_t i = 0, moved = affected_.size(); i < moved; ++i)
        if (const KitArray<int32_t>* around = neighbours_.ListAt(affected_[i]))
            for (int32_t neighbour : *around)
                if (!listed_[size_t(neighbour)])
                {
                    listed_[size_t(neighbour)] = true;
                    affected_.push_back(neighbour);
                }

    const int32_t* cornerPoints = base.CornerControlPoints();
    const int32_t cornerCount = base.CornerCount();
    const auto hasOffset = [&](int32_t k)
    {
        return !zeroNormals_ && size_t(k) < normalOffsets_.size() &&
               !Near(normalOffsets_[size_t(k)], Vec4d(0, 0, 0, 0));
    };
    for (int32_t point : affected_)
    {
        const KitArray<int32_t>* list = corners_.ListAt(point);
        if (!list)
            continue;
        for (int32_t c : *list)
        {
            if (c >= normalCount || c >= cornerCount || size_t(c) >= baseNormals.size())
                continue;
            const int32_t p = cornerPoints[c];
            const int32_t k = p >= 0 && p < h ? slots_[size_t(p)] : kUnlisted;
            if (sameTopology_)
            {
                if (size_t(c) >= computed_.size() ||
                    Near(computed_[size_t(c)], baseNormals[size_t(c)]))
                    continue;
                normals[c] = computed_[size_t(c)];
                if (k >= 0 && hasOffset(k))
                    normals[c] = UnitSum(baseNormals[size_t(c)], normalOffsets_[size_t(k)]);
                else if (k == kUnlisted && p >= 0 && p < h)
                    AppendChangedPoint(shape, p);
            }
            else if (k >= 0 && !zeroNormals_ && size_t(k) < normalOffsets_.size())
                normals[c] = UnitSum(baseNormals[size_t(c)], normalOffsets_[size_t(k)]);
        }
    }
}

// A polygon's normal follows its own points only: of the polygons around the shape's points, those
// the moved points turn take their new normal. Normal offsets belong to points, so a normal of a
// whole polygon takes none.
void ShapeTargetPass::NormalsByPolygon(FbxShape& shape, const FbxMesh& base,
                                       const std::vector<Vec4d>& baseNormals, Vec4d* normals,
                                       int32_t normalCount)
{
    if (!sameTopology_)
        return;
    const int32_t h = base.ControlPointCount();
    const int32_t* cornerPoints = base.CornerControlPoints();
    const PolygonRecord* polygons = base.PolygonArray();
    // The normals are the base's, one per polygon when the element holds enough.
    const int32_t polygonCount = std::min(normalCount, base.PolygonCount());
    polygonSeen_.assign(size_t(std::max(polygonCount, 0)), false);
    for (int32_t index : indices_)
    {
        const KitArray<int32_t>* list = index >= 0 && index < h ? corners_.ListAt(index) : nullptr;
        if (!list)
            continue;
        for (int32_t c : *list)
        {
            const int32_t f = base.PolygonOfCorner(c);
            if (f < 0 || f >= polygonCount || polygonSeen_[size_t(f)])
                continue;
            polygonSeen_[size_t(f)] = true;
            const Vec4d turned =
                PolygonNormal(polygons[f], cornerPoints, shape.ControlPointArray(), h);
            if (Near(turned, baseNormals[size_t(f)]))
                continue;
            normals[f] = turned;
            for (int32_t k = 0; k < polygons[f].size; ++k)
            {
                const int32_t p = cornerPoints[polygons[f].start + k];
                if (p >= 0 && p < h && slots_[size_t(p)] == kUnlisted)
                    AppendChangedPoint(shape, p);
            }
        }
    }
}

void ShapeTargetPass::AppendChangedPoint(FbxShape& shape, int32_t point)
{
    shape.AppendIndex(point);
    slots_[size_t(point)] = kAdded;
}

// The values one shape of the base costs: a point per base point and, on a mesh, the normals it
// keeps or the corners its normals are computed over, whichever are more.
uint64_t ExpandedValues(const FbxGeometry& base)
{
    const uint64_t points = uint64_t(std::max(base.ControlPointCount(), 0));
    const FbxMesh* mesh = FbxMesh::AsMesh(&base);
    if (!mesh)
        return points;
    const LayerElementNormal* element = Layer0Normals(*mesh);
    uint64_t kept = points;
    if (element && element->MappingMode() != LayerMappingMode::ByVertice)
        kept = uint64_t(MappedNormalCount(*element));
    return points + std::max(kept, uint64_t(std::max(mesh->CornerCount(), 0)));
}

// Positions into the shapes grouped by base, bases in the order their first shape comes and
// shapes of one base in scene order.
std::vector<const ShapeOnBase*> GroupedByBase(const std::vector<ShapeOnBase>& shapes)
{
    std::unordered_map<const FbxGeometry*, size_t> group;
    std::vector<size_t> groupOf(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
        groupOf[i] = group.emplace(shapes[i].base, group.size()).first->second;
    std::vector<size_t> order(shapes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&groupOf](size_t a, size_t b) { return groupOf[a] < groupOf[b]; });
    std::vector<const ShapeOnBase*> grouped;
    grouped.reserve(shapes.size());
    for (size_t i : order)
        grouped.push_back(&shapes[i]);
    return grouped;
}

} // namespace

bool Fbx7ReaderImpl::ConvertShapesToBlendShapes(FbxScene& scene, KitStatus& status)
{
    KitArray<FbxObject*> members;
    scene.CollectMembersOf(FbxShape::ClassId, members);
    std::vector<ShapeOnBase> shapes;
    for (FbxObject* object : members)
    {
        auto* shape = static_cast<FbxShape*>(object);
        FbxBlendShapeChannel* channel = shape->OwningChannel();
        FbxBlendShape* blendShape = channel ? channel->OwningDeformer() : nullptr;
        if (FbxGeometry* base = blendShape ? blendShape->DeformedGeometry() : nullptr)
            shapes.push_back({shape, channel, base});
    }
    if (shapes.empty())
        return true;
    uint64_t expanded = 0;
    for (const ShapeOnBase& entry : shapes)
    {
        expanded += ExpandedValues(*entry.base);
        if (expanded > kMaxExpandedValues)
        {
            status.SetFormatted(KitStatus::InsufficientMemory,
                                "Shape targets too large: %zu shapes expand to more than %llu "
                                "values",
                                shapes.size(), static_cast<unsigned long long>(kMaxExpandedValues));
            return false;
        }
    }
    {
        ShapeTargetPass pass(scene);
        for (const ShapeOnBase* entry : GroupedByBase(shapes))
            pass.Convert(*entry->shape, *entry->base);
    }
    // In scene order: of two shapes named alike, the first takes a node property both bases
    // look up.
    ShapeWeightMover mover(scene);
    for (const ShapeOnBase& entry : shapes)
        mover.Move(*entry.shape, *entry.channel, *entry.base);
    return true;
}

} // namespace kit
