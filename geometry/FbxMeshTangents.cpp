// Tangents and binormals of FbxMesh from its normals and a UV set.
//
// Each triangle (polygons are fanned from their first corner unless the mesh is all triangles)
// gives a tangent and binormal direction from its positions and UVs; each corner's tangent is
// that direction made orthogonal to the corner's normal, its handedness (fourth component) the
// triangle's, its binormal normal x tangent. Corners in several fan triangles take the mean.
// Corners of one control point then share their tangent and binormal when their normals (within
// 1e-6), UV indices and handedness agree.
#include "geometry/FbxMesh.h"
#include "geometry/NearVectorGrid.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kit
{

namespace
{

// Lists up to this long are grouped pairwise.
constexpr int32_t kShortList = 32;

struct TangentRecord
{
    Vec4d normal;
    Vec4d tangent;
    Vec4d binormal;
    int32_t uvIndex;
    int32_t group;
};

bool Shares(const TangentRecord& a, const TangentRecord& b)
{
    return a.uvIndex == b.uvIndex && a.tangent.w == b.tangent.w &&
           NearVectorGrid::Near(a.normal, b.normal);
}

// One triangle's tangent and binormal at each of its corners, added to the sums.
void AddTriangle(const Vec4d (&positions)[3], const Vec2d (&uvs)[3], const Vec4d (&normals)[3],
                 Vec4d* tangents[3], Vec4d* binormals[3])
{
    Vec4d t, s;
    for (int c = 0; c < 3; ++c)
    {
        const Vec4d a(positions[1][c] - positions[0][c], uvs[1].x - uvs[0].x, uvs[1].y - uvs[0].y);
        const Vec4d b(positions[2][c] - positions[0][c], uvs[2].x - uvs[0].x, uvs[2].y - uvs[0].y);
        Vec4d w = a.Cross3(b);
        w.Unitize3();
        if (std::fabs(w.x) <= 1e-6)
            w.x = 1.0;
        t[c] = -w.y / w.x;
        s[c] = -w.z / w.x;
    }
    Vec4d cornerTangents[3];
    double handedness = 0.0;
    for (int j = 0; j < 3; ++j)
    {
        cornerTangents[j] = t - normals[j] * normals[j].Dot3(t);
        cornerTangents[j].Unitize3();
        handedness += cornerTangents[j].Cross3(s).Dot3(normals[j]);
    }
    const double sign = handedness >= 0.0 ? 1.0 : -1.0;
    for (int j = 0; j < 3; ++j)
    {
        Vec4d tangent = cornerTangents[j];
        tangent.w = sign;
        Vec4d binormal = normals[j].Cross3(tangent);
        binormal.Unitize3();
        if (sign < 0.0)
        {
            binormal.x = -binormal.x;
            binormal.y = -binormal.y;
            binormal.z = -binormal.z;
        }
        *tangents[j] += tangent;
        *binormals[j] += binormal;
    }
}

// The mean direction of a group: x, y, z unit length, the fourth component the summed one's sign.
Vec4d GroupDirection(const Vec4d& sum)
{
    Vec4d direction = sum;
    direction.Unitize3();
    direction.w = sum.w >= 0.0 ? 1.0 : -1.0;
    return direction;
}

// Assigns groups among records in list order: the first record not yet in a group leads one,
// taking every later free record that shares with it. Long lists look only at the records with
// nearby normals.
void GroupInOrder(KitArray<TangentRecord>& records, const int32_t* list, int32_t count,
                  int32_t& nextGroup)
{
    KitArray<Vec4d> normals;
    NearVectorGrid grid;
    bool gridded = count > kShortList && normals.SetSize(count);
    for (int32_t i = 0; gridded && i < count; ++i)
        normals[i] = records[list[i]].normal;
    gridded = gridded && grid.Build(normals);
    for (int32_t i = 0; i < count; ++i)
    {
        TangentRecord& leader = records[list[i]];
        if (leader.group >= 0)
            continue;
        leader.group = nextGroup++;
        auto join = [&](int32_t j)
        {
            TangentRecord& other = records[list[j]];
            if (j > i && other.group < 0 && Shares(leader, other))
                other.group = leader.group;
        };
        if (gridded)
            grid.VisitNear(leader.normal, join);
        else
            for (int32_t j = i + 1; j < count; ++j)
                join(j);
    }
}

// Groups the records of one control point. Records of different UV indices or handedness never
// share, so a long list (a hub point) is grouped run by run of equal ones, each in list order:
// otherwise every leader would walk all the records with its normal.
void GroupRecords(KitArray<TangentRecord>& records, const int32_t* list, int32_t count,
                  int32_t& nextGroup)
{
    KitArray<int32_t> sorted;
    if (count <= kShortList || !sorted.SetSize(count))
    {
        GroupInOrder(records, list, count, nextGroup);
        return;
    }
    std::copy(list, list + count, sorted.begin());
    // The handedness is a sum of signs averaged over the fans, so always finite and ordered.
    auto classOf = [&](int32_t corner)
    { return std::make_tuple(records[corner].uvIndex, records[corner].tangent.w); };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int32_t a, int32_t b) { return classOf(a) < classOf(b); });
    for (int32_t first = 0; first < count;)
    {
        const TangentRecord& head = records[sorted[first]];
        int32_t end = first + 1;
        while (end < count && records[sorted[end]].uvIndex == head.uvIndex &&
               records[sorted[end]].tangent.w == head.tangent.w)
            ++end;
        GroupInOrder(records, sorted.Items() + first, end - first, nextGroup);
        first = end;
    }
}

} // namespace

bool FbxMesh::ComputeTangentsForUVSet(const LayerElementUV* uvs, int32_t layer, bool overwrite)
{
    const MeshLayer* layer0 = LayerAt(0);
    if (!uvs || !layer0 || !layer0->Normals())
        return false;
    if (!overwrite && layer0->Tangents())
        return true;
    const int32_t cornerCount = corners_.Count();
    KitArray<TangentRecord> records;
    if (cornerCount > 0 && !records.SetSize(cornerCount))
        return false;
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        for (int32_t k = 0; k < polygons_[p].size; ++k)
        {
            TangentRecord& record = records[polygons_[p].start + k];
            record = {};
            record.group = -1;
            if (!CornerNormalOfLayer0(p, k, record.normal))
                record.normal = Vec4d();
            if (!CornerValueIndex(uvs, p, k, record.uvIndex))
                record.uvIndex = -1;
        }

    // The triangles of every polygon, summed per corner, then fan corners averaged.
    const bool triangles = AllTriangles();
    for (int32_t p = 0; p < polygons_.Count(); ++p)
    {
        const PolygonRecord& polygon = polygons_[p];
        if (polygon.size < 3)
            continue;
        const int32_t fans = triangles ? 1 : polygon.size - 2;
        for (int32_t i = 0; i < fans; ++i)
        {
            const int32_t ks[3] = {0, i + 1, i + 2};
            Vec4d positions[3], normals[3];
            Vec2d uv[3];
            Vec4d* tangents[3];
            Vec4d* binormals[3];
            for (int j = 0; j < 3; ++j)
            {
                TangentRecord& record = records[polygon.start + ks[j]];
                positions[j] = ControlPointCopy(corners_[polygon.start + ks[j]]);
                normals[j] = record.normal;
                if (!CornerUV(uvs, p, ks[j], uv[j], true) || record.uvIndex == -1)
                    uv[j] = Vec2d();
                tangents[j] = &record.tangent;
                binormals[j] = &record.binormal;
            }
            AddTriangle(positions, uv, normals, tangents, binormals);
        }
        if (fans > 1)
        {
            TangentRecord* corner = records.Items() + polygon.start;
            corner[0].tangent /= double(fans);
            corner[0].binormal /= double(fans);
            for (int32_t k = 2; k <= polygon.size - 2; ++k)
            {
                corner[k].tangent /= 2.0;
                corner[k].binormal /= 2.0;
            }
        }
    }

    // Corners of one control point share where they agree; corners of points outside the
    // control points keep their own values.
    KitArray<int32_t> offsets, lists;
    const int32_t pointCount = ControlPointCount();
    if (pointCount == INT32_MAX || !offsets.SetSize(pointCount + 1) || (cornerCount > 0 && !lists.SetSize(cornerCount)))
        return false;
    std::fill(offsets.begin(), offsets.end(), 0);
    int32_t listed = 0;
    for (const PolygonRecord& polygon : polygons_)
        for (int32_t k = 0; polygon.size >= 3 && k < polygon.size; ++k)
            if (ValidPoint(corners_[polygon.start + k]) >= 0)
                ++offsets[corners_[polygon.start + k] + 1];
    for (int32_t i = 0; i < pointCount; ++i)
        offsets[i + 1] += offsets[i];
    KitArray<int32_t> filled;
    if (pointCount > 0 && !filled.SetSize(pointCount))
        return false;
    std::fill(filled.begin(), filled.end(), 0);
    for (const PolygonRecord& polygon : polygons_)
        for (int32_t k = 0; polygon.size >= 3 && k < polygon.size; ++k)
        {
            const int32_t cp = ValidPoint(corners_[polygon.start + k]);
            if (cp >= 0)
            {
                lists[offsets[cp] + filled[cp]++] = polygon.start + k;
                ++listed;
            }
        }
    int32_t groupCount = 0;
    for (int32_t cp = 0; cp < pointCount; ++cp)
        GroupRecords(records, lists.Items() + offsets[cp], offsets[cp + 1] - offsets[cp],
                     groupCount);
    KitArray<Vec4d> groupTangents, groupBinormals;
    if (groupCount > 0 && (!groupTangents.SetSize(groupCount) || !groupBinormals.SetSize(groupCount)))
        return false;
    std::fill(groupTangents.begin(), groupTangents.end(), Vec4d());
    std::fill(groupBinormals.begin(), groupBinormals.end(), Vec4d());
    for (int32_t i = 0; i < listed; ++i)
    {
        const TangentRecord& record = records[lists[i]];
        groupTangents[record.group] += record.tangent;
        groupBinormals[record.group] += record.binormal;
    }
    for (const PolygonRecord& polygon : polygons_)
        for (int32_t k = 0; polygon.size >= 3 && k < polygon.size; ++k)
        {
            TangentRecord& record = records[polygon.start + k];
            const bool grouped = record.group >= 0;
            record.tangent = GroupDirection(grouped ? groupTangents[record.group] : record.tangent);
            record.binormal =
                GroupDirection(grouped ? groupBinormals[record.group] : record.binormal);
        }

    LayerElement* tangents = PrepareCornerVectors(LayerKind::Tangent, layer, uvs->Name());
    LayerElement* binormals = PrepareCornerVectors(LayerKind::Binormal, layer, uvs->Name());
    if (!tangents || !binormals)
        return false;
    KitArray<Vec4d> values;
    if (cornerCount > 0 && !values.SetSize(cornerCount))
        return false;
    for (int32_t pass = 0; pass < 2 && cornerCount > 0; ++pass)
    {
        std::fill(values.begin(), values.end(), Vec4d());
        for (const PolygonRecord& polygon : polygons_)
            for (int32_t k = 0; polygon.size >= 3 && k < polygon.size; ++k)
            {
                const TangentRecord& record = records[polygon.start + k];
                values[polygon.start + k] = pass == 0 ? record.tangent : record.binormal;
            }
        LayerDataArray& array = *(pass == 0 ? tangents : binormals)->DirectArray();
        array.AssignDoubleTuples(&values[0].x, size_t(cornerCount) * 4, 4);
    }
    return true;
}

bool FbxMesh::ComputeTangentsByUVSetName(const char* uvSetName, bool overwrite)
{
    for (int32_t i = 0; i < LayerCount(); ++i)
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        {
            const LayerElementUV* uvs = LayerAt(i)->UVs(kind);
            if (uvs && uvs->Name() == uvSetName)
                return ComputeTangentsForUVSet(uvs, i, overwrite);
        }
    return false;
}

bool FbxMesh::ComputeTangentsForLayer(int32_t layer, bool overwrite)
{
    const MeshLayer* found = LayerAt(layer);
    const LayerElementUV* uvs = found ? found->UVs(LayerKind::FirstChannel) : nullptr;
    return uvs && ComputeTangentsForUVSet(uvs, layer, overwrite);
}

bool FbxMesh::ComputeTangentsAllUVSets(bool overwrite)
{
    bool result = LayerCount() > 0;
    for (int32_t i = 0; i < LayerCount(); ++i)
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        {
            const LayerElementUV* uvs = LayerAt(i)->UVs(kind);
            if (!uvs)
                continue;
            result = ComputeTangentsForUVSet(uvs, i, overwrite);
            if (!result)
                break;
        }
    return result;
}

} // namespace kit
