// Control-point rewriting: coincident points found and merged, points split by the normal and
// UV pairs of their corners. Both carry the first skin's clusters along.
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/NearVectorGrid.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kit
{

namespace
{

// This is a distance in model units. It is compared squared against the xyz difference between two
// points.
constexpr double kCoincidence = 1e-4;

// This alias is std::unordered_map with the allocator swapped for KitAllocator.
template <class Key, class Value, class Hash = std::hash<Key>>
using KitUnorderedMap = std::unordered_map<Key, Value, Hash, std::equal_to<Key>,
                                           KitAllocator<std::pair<const Key, Value>>>;

FbxSkin* FirstSkin(const FbxGeometry& geometry)
{
    return static_cast<FbxSkin*>(geometry.DeformerOfTypeAt(0, kSkinDeformer));
}

// A corner's point with the bytes of its normal and UV: equal keys mean one split point.
struct SplitKey
{
    int32_t point;
    double values[6];

    bool operator==(const SplitKey& other) const
    {
        // Bytewise equality means that values equal as doubles but differing in bits, such as 0.0
        // and -0.0, give separate keys. The hash below also works on bits, so equal keys always
        // hash alike.
        return point == other.point && std::memcmp(values, other.values, sizeof values) == 0;
    }
};

struct SplitKeyHash
{
    size_t operator()(const SplitKey& key) const
    {
        // The point index and the bit pattern of each of the six doubles are mixed in, so two keys
        // that differ only in their normal or UV usually fall into different buckets.
        uint64_t hash = uint64_t(uint32_t(key.point)) * 0x9E3779B97F4A7C15ull;
        for (double value : key.values)
        {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 0x100000001B3ull;
        }
        return size_t(hash ^ (hash >> 32));
    }
};

} // namespace

bool FbxMesh::FindCoincidentControlPoints(KitArray<int32_t>& map) const
{
    const int32_t count = ControlPointCount();
    map.Clear();
    KitArray<Vec4d> positions;
    // On a sizing failure map is left empty or partly sized, and the result is false.
    if (!map.SetSize(count) || !positions.SetSize(count))
        return false;
    // Points with a coordinate that is not finite (or too large for the grid) are near nothing.
    const Vec4d* points = ControlPointArray();
    // w is forced to 0, so only x, y and z decide whether two points coincide.
    for (int32_t i = 0; i < count; ++i)
        positions[i] = Vec4d(points[i].x, points[i].y, points[i].z, 0.0);
    NearVectorGrid grid(kCoincidence);
    if (!grid.Build(positions))
        return false;
    // Point j takes the entry of the last earlier point closer than 1e-4, whose entry is final
    // by then. The search refuses only earlier points that are not close to j, and the points
    // refused that way around one point are few (they lie apart from each other, near it), so
    // a dense crowd of points costs no more than a sparse one.
    bool found = false;
    for (int32_t j = 0; j < count; ++j)
    {
        const Vec4d& here = positions[j];
        const int32_t last = grid.LastNearBelow(here, j,
                                                [&](int32_t i)
                                                {
                                                    const Vec4d d = positions[i] - here;
                                                    return d.x * d.x + d.y * d.y + d.z * d.z <
                                                           kCoincidence * kCoincidence;
                                                });
        // Entries chain through earlier points. If point 1 is near point 0 and point 2 is near
        // point 1 but not near point 0, then map[1]=0 and map[2]=map[1]=0, so all three merge into
        // point 0.
        map[j] = last < 0 ? j : map[last];
        found = found || last >= 0;
    }
    // The result is true when at least one point maps to an earlier point.
    return found;
}

bool FbxMesh::MergeCoincidentControlPoints(const KitArray<int32_t>& map)
{
    const int32_t count = ControlPointCount();
    if (map.Count() != count)
        return false;
    // The map must send each point to itself or to an earlier point that maps to itself, which is
    // the form FindCoincidentControlPoints produces. For example, {0,0,1} is rejected because
    // map[2]=1 but map[1]=0.
    for (int32_t i = 0; i < count; ++i)
        if (map[i] < 0 || map[i] > i || map[map[i]] != map[i])
            return false;
    DropLookups();
    // Only the corners are redirected. Merged-away control points stay in the point array with no
    // corners referencing them.
    for (int32_t& point : corners_)
        if (ValidPoint(point) >= 0)
            point = map[point];
    if (FbxSkin* skin = FirstSkin(*this))
        for (int32_t c = 0; c < skin->ClusterCount(); ++c)
        {
            FbxCluster* cluster = skin->ClusterAt(c);
            int32_t* indices = cluster->IndexValues();
            double* weights = cluster->WeightValues();
            std::unordered_set<int32_t, std::hash<int32_t>, std::equal_to<int32_t>,
                               KitAllocator<int32_t>>
                seen;
            int32_t kept = 0;
            for (int32_t e = 0; e < cluster->WeightedIndexCount(); ++e)
            {
                // Cluster entries are remapped the same way as corners. After remapping, only the
                // first entry for each point survives. With entries {3:0.2, 7:0.5} and map[7]=3,
                // the cluster keeps only {3:0.2}.
                const int32_t point = ValidPoint(indices[e]) >= 0 ? map[indices[e]] : indices[e];
                if (!seen.insert(point).second)
                    continue;
                // This compacts the entries in place. kept never passes e, so no entry is
                // overwritten before it has been read.
                indices[kept] = point;
                weights[kept++] = weights[e];
            }
            cluster->ResizeWeightedIndices(kept);
        }
    // Edges are rebuilt only if they had been built before, since merging changes which corners
    // share a side.
    if (!edges_.IsEmpty())
        BuildEdges();
    return true;
}

bool FbxMesh::SplitPoints(int32_t channelKind)
{
    MeshLayer* layer = LayerAt(0);
    if (!layer)
        return false;
    const int32_t pointCount = ControlPointCount();
    const int32_t cornerCount = corners_.Count();
    LayerElementNormal* normals = layer->Normals();
    LayerElementUV* uvs = layer->UVs(channelKind);
    KitArray<SplitKey> keys;
    KitArray<int32_t> newCorners;
    if (!keys.SetSize(cornerCount) || !newCorners.SetSize(cornerCount))
        return false;
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        for (int32_t k = 0; k < polygons_[p].size; ++k)
        {
            SplitKey& key = keys[polygons_[p].start + k];
            key.point = corners_[polygons_[p].start + k];
            Vec4d normal;
            Vec2d uv;
            // If there is no normal layer or UV layer, the default Vec4d or Vec2d goes into the
            // key, so corners at one point then differ only by the channel that exists.
            if (normals)
                CornerNormal(normals, p, k, normal, true);
            if (uvs)
                CornerUV(uvs, p, k, uv, true);
            // values[0..3] hold the normal and values[4..5] hold the UV. The appended-point loop
            // below reads them back from the same offsets.
            std::memcpy(key.values, &normal, 4 * sizeof(double));
            key.values[4] = uv.x;
            key.values[5] = uv.y;
        }

    // The first pair met at a point keeps it; each further pair gets a point of its own.
    KitUnorderedMap<SplitKey, int32_t, SplitKeyHash> pointOf;
    KitArray<uint8_t> taken;
    KitArray<int32_t> origins;    // of the appended points
    KitArray<int32_t> keyOfPoint; // the corner whose key each point takes its values from
    if (!taken.SetSize(pointCount) || !keyOfPoint.SetSize(pointCount))
        return false;
    for (int32_t c = 0; c < cornerCount; ++c)
    {
        const int32_t point = keys[c].point;
        newCorners[c] = point;
        if (ValidPoint(point) < 0)
            continue;
        const auto found = pointOf.find(keys[c]);
        if (found != pointOf.end())
        {
            newCorners[c] = found->second;
            continue;
        }
        int32_t target = point;
        // For example, if point 5 is first met with normal A and later with normal B, A keeps
        // point 5. B gets pointCount + 0, with origins[0]=5, and every later corner keyed (5, B)
        // reuses that new point.
        if (taken[point])
        {
            target = pointCount + origins.Count();
            if (origins.Append(point) < 0 || keyOfPoint.Append(c) < 0)
                return false;
        }
        else
        {
            taken[point] = 1;
            keyOfPoint[point] = c;
        }
        pointOf.emplace(keys[c], target);
        newCorners[c] = target;
    }

    // This count includes the appended points. Their positions are then copied from the points
    // they were split from.
    const int32_t newCount = pointCount + origins.Count();
    KitArray<Vec4d> pointNormals;
    KitArray<Vec2d> pointUVs;
    if (!ResizeControlPoints(newCount) || !pointNormals.SetSize(newCount) ||
        !pointUVs.SetSize(newCount))
        return false;
    Vec4d* points = ControlPointArray();
    for (int32_t i = 0; i < origins.Count(); ++i)
        points[pointCount + i] = points[origins[i]];
    // Each point that some corner used takes its normal and UV from the first corner that claimed
    // it. Points that no valid corner used are never set in these arrays.
    for (int32_t point = 0; point < newCount; ++point)
        if (point >= pointCount || taken[point])
        {
            const SplitKey& key = keys[keyOfPoint[point]];
            std::memcpy(&pointNormals[point], key.values, 4 * sizeof(double));
            pointUVs[point] = Vec2d(key.values[4], key.values[5]);
        }
    DropLookups();
    corners_ = std::move(newCorners);
    // A by-polygon normal layer is left untouched. Any other normal layer, like the UV layer,
    // becomes one direct value per control point, with its index array dropped.
    if (normals && normals->MappingMode() != LayerMappingMode::ByPolygon)
    {
        normals->SetMappingMode(LayerMappingMode::ByVertice);
        normals->SetReferenceMode(LayerReferenceMode::Direct);
        normals->DirectArray()->AssignValues(pointNormals.Items(), newCount, TypeCode::Double4);
        normals->IndexArray()->DropAll();
    }
    if (uvs)
    {
        uvs->SetMappingMode(LayerMappingMode::ByVertice);
        uvs->SetReferenceMode(LayerReferenceMode::Direct);
        uvs->DirectArray()->AssignValues(pointUVs.Items(), newCount, TypeCode::Double2);
        uvs->IndexArray()->DropAll();
    }
    // In each cluster of the first skin, an appended point gets the weight its origin has in that
    // cluster, and clusters that do not hold the origin are unchanged. For duplicate indices,
    // emplace keeps the first weight.
    if (FbxSkin* skin = FirstSkin(*this))
        for (int32_t c = 0; c < skin->ClusterCount(); ++c)
        {
            FbxCluster* cluster = skin->ClusterAt(c);
            KitUnorderedMap<int32_t, double> weightOf;
            for (int32_t e = 0; e < cluster->WeightedIndexCount(); ++e)
                weightOf.emplace(cluster->IndexValues()[e], cluster->WeightValues()[e]);
            for (int32_t i = 0; i < origins.Count(); ++i)
            {
                const auto found = weightOf.find(origins[i]);
                if (found != weightOf.end())
                    cluster->AppendWeightedIndex(pointCount + i, found->second);
            }
        }
    if (!edges_.IsEmpty())
        BuildEdges();
    // A mesh with no control points reports false even though nothing failed.
    return pointCount > 0;
}

} // namespace kit
