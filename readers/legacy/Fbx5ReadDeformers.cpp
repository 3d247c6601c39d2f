// Skins, clusters and shapes of 5.x files: "Deformer" objects of 5.8 and later files, and the
// "Link" and "Shape" records that older geometries carry.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LayerArrayReading.h"
#include "foundation/AffineMatrix.h"
#include "foundation/Matrix4d.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "objects/ObjectCast.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace kit
{

namespace
{

// A matrix record (16 doubles, row by row), the identity when the record is missing.
Matrix4d MatrixOf(FieldFile& file, const char* name)
{
    // Default-constructed, which the header comment above takes to be the identity, and replaced
    // only when the record is present.
    Matrix4d matrix;
    if (file.SelectField(name))
    {
        double elements[16];
        file.NextDoubles(elements, 16);
        matrix = Matrix4d(elements);
        file.ReleaseField();
    }
    return matrix;
}

AffineMatrix Affine(const Matrix4d& matrix)
{
    return AffineMatrix(matrix.Data());
}

// The cluster's records from "Mode" on, with the cursor inside the cluster.
void ReadClusterFields(FieldFile& file, FbxCluster& cluster, bool oldLayout)
{
    // The blend mode starts at 0 and stays there for a missing "Mode" or any other text. The match
    // ignores case, so "additive" gives 1 and "TOTAL1" gives 2.
    cluster.StoreLinkBlendMode(0);
    const char* mode = file.StringOf("Mode", "");
    if (strcasecmp(mode, "Additive") == 0)
        cluster.StoreLinkBlendMode(1);
    else if (strcasecmp(mode, "Total1") == 0)
        cluster.StoreLinkBlendMode(2);
    if (file.SelectField("UserData"))
    {
        // The id is copied into its own string before the second NextString call. Two reads
        // written as arguments of one call could run in either order, which would swap the id and
        // the data.
        const KitString id(file.NextString());
        cluster.StoreUserData(id.ConstChars(), file.NextString());
        file.ReleaseField();
    }
    int32_t indexCount = 0;
    if (file.SelectField("Indexes"))
    {
        // A failed resize skips the read. A failed read shrinks the indices back to 0. Either way
        // indexCount is then taken from the cluster, so it is 0 and no weights are read.
        indexCount = NumberCount(file, FieldArrayKind::Int);
        if (indexCount > 0 && cluster.ResizeWeightedIndices(indexCount) &&
            !ReadNumbers(file, FieldArrayKind::Int, cluster.IndexValues(), indexCount))
            cluster.ResizeWeightedIndices(0);
        indexCount = cluster.WeightedIndexCount();
        file.ReleaseField();
    }
    if (indexCount > 0 && file.SelectField("Weights"))
    {
        // Missing weights are 0; weights beyond the indices are not read.
        double* weights = cluster.WeightValues();
        std::fill(weights, weights + indexCount, 0.0);
        // Four indices with six weights reads four weights. Four indices with two weights reads
        // two, and the last two stay 0 from the fill above.
        const int32_t count = std::min(indexCount, NumberCount(file, FieldArrayKind::Double));
        if (count > 0)
            ReadNumbers(file, FieldArrayKind::Double, weights, count);
        file.ReleaseField();
    }
    // Both matrices are the identity when missing, so a cluster without "Transform" stores its
    // link matrix as the transform. The file's "Transform" is multiplied on the right of the link.
    const Matrix4d transform = MatrixOf(file, "Transform");
    const Matrix4d link = MatrixOf(file, "TransformLink");
    cluster.StoreTransform(Affine(link * transform));
    cluster.StoreTransformLink(Affine(link));
    if (file.SelectField("AssociateModel"))
    {
        // Only the old layout takes the associate node's name from the record's value. The new
        // layout reads no value here.
        if (oldLayout)
            cluster.StoreAssociateNodeName(StripNamePrefix(file.NextString()).ConstChars());
        if (file.EnterChildren())
        {
            if (file.RecordCountOf("Transform") > 0)
            {
                const Matrix4d associate = MatrixOf(file, "Transform");
                // The first store puts the file's matrix in the cluster. The second replaces it
                // with the cluster's transform link times that stored matrix. The new layout gets
                // the same product in one step from the 4x4 matrices.
                if (oldLayout)
                {
                    cluster.StoreAssociateTransform(Affine(associate));
                    cluster.StoreAssociateTransform(cluster.ReadTransformLink() *
                                                    cluster.ReadAssociateTransform());
                }
                else
                    cluster.StoreAssociateTransform(Affine(link * associate));
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // The parent transform is stored only when a record exists; otherwise the cluster's value is
    // left as it was.
    if (file.RecordCountOf("TransformParent") > 0)
        cluster.StoreParentTransform(Affine(MatrixOf(file, "TransformParent")));
}

} // namespace

// Reads an old-layout "Link" record. Its value is the link node's name with the prefix stripped,
// and its children hold the cluster fields. Returns true in every case, including when the record
// has no children.
bool Fbx5Reader::ReadClusterLink(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    cluster.StoreLinkNodeName(StripNamePrefix(file.NextString()).ConstChars());
    if (!file.EnterChildren())
        return true;
    ReadClusterFields(file, cluster, true);
    file.LeaveChildren();
    return true;
}

// Reads a new-layout cluster object: its "MultiLayer" flag and property block, then the shared
// cluster fields with the old-layout handling off. Always returns true.
bool Fbx5Reader::ReadCluster(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    cluster.StoreMultiLayer(file.IntOf("MultiLayer", 0) != 0);
    ReadProperties(&cluster);
    ReadClusterFields(file, cluster, false);
    return true;
}

// Besides "MultiLayer" and the property block, a skin takes only its link accuracy. Always returns
// true.
bool Fbx5Reader::ReadSkin(FbxSkin& skin)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    skin.StoreMultiLayer(file.IntOf("MultiLayer", 0) != 0);
    ReadProperties(&skin);
    if (file.SelectField("Link_DeformAcuracy"))
    {
        skin.StoreLinkAccuracy(file.NextDouble());
        file.ReleaseField();
    }
    return true;
}

// "Indexes" lists the points the shape moves, and "Vertices" gives an x, y, z offset for each
// listed point. The shape starts as a copy of the base geometry's control points and the offsets
// are added to it. Always returns true.
bool Fbx5Reader::ReadShape(FbxShape& shape, FbxGeometry& base)
{
    FieldFile& file = *file_;
    if (!file.EnterChildren())
        return true;
    std::vector<int32_t> indices;
    if (file.SelectField("Indexes"))
    {
        const int32_t count = NumberCount(file, FieldArrayKind::Int);
        // A negative count is taken as 0. A failed read clears the list, so no point moves.
        indices.resize(size_t(count > 0 ? count : 0));
        if (!indices.empty() && !ReadNumbers(file, FieldArrayKind::Int, indices.data(), count))
            indices.clear();
        file.ReleaseField();
    }
    if (file.SelectField("Vertices"))
    {
        // When the shape is the base geometry itself, no copy is made and the offsets are added to
        // its own points.
        if (static_cast<FbxGeometryBase*>(&shape) != &base)
        {
            const int32_t points = base.ControlPointCount();
            if (shape.ResetControlPoints(points) && points > 0)
                std::copy(base.ControlPointArray(), base.ControlPointArray() + points,
                          shape.ControlPointArray());
        }
        const int32_t values = NumberCount(file, FieldArrayKind::Double);
        // Seven values with three indices moves two points: seven divided by three is two. The
        // seventh value and the third index are unused.
        const size_t moved = std::min(size_t(values > 0 ? values / 3 : 0), indices.size());
        std::vector<double> offsets(static_cast<size_t>(values > 0 ? values : 0));
        // If the read fails, the offsets are zeroed and every point keeps its base position.
        if (moved > 0 && !ReadNumbers(file, FieldArrayKind::Double, offsets.data(), values))
            std::fill(offsets.begin(), offsets.end(), 0.0);
        Vec4d* points = shape.ControlPointArray();
        const int32_t pointCount = shape.ControlPointCount();
        for (size_t i = 0; i < moved; ++i)
        {
            const int32_t index = indices[i];
            // Indices outside the shape's points are skipped, not clamped.
            if (index < 0 || index >= pointCount)
                continue;
            points[index].x += offsets[3 * i];
            points[index].y += offsets[3 * i + 1];
            points[index].z += offsets[3 * i + 2];
        }
        file.ReleaseField();
    }
    // A shape of a mesh is given one layer when it has none.
    if (ObjectCast<FbxMesh>(&base) && shape.LayerCount() == 0)
        shape.AddLayer();
    file.LeaveChildren();
    return true;
}

} // namespace kit
