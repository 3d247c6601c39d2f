// "Deformer" records: skins, clusters, blend shapes and blend-shape channels, and the "Link"
// records older files keep inside a mesh, from which the reader makes the skin and clusters.
// Index and weight arrays go into the deformer's buffers in one copy each; whether the indices
// lie inside the deformed geometry is checked once the connections say which geometry that is.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "foundation/AffineMatrix.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace kit
{

namespace
{

bool SameNoCase(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

// The selected record's int array copied into the buffer of its own size that resize makes.
template <class Resize> int32_t ReadIndexArray(FieldFile& file, const char* name, Resize&& resize)
{
    if (!file.SelectField(name))
        return 0;
    int32_t count = 0;
    const int32_t* values = file.NextIntArray(&count);
    int32_t* indices = values && count > 0 ? resize(count) : nullptr;
    if (indices)
        std::copy(values, values + count, indices);
    else
        count = 0;
    file.ReleaseField();
    return count;
}

// Link mode, user data, indices and weights: what a cluster object and an inline link share.
void ReadClusterPoints(Fbx7ReaderImpl& reader, FbxCluster& cluster)
{
    FieldFile& file = *reader.File();
    const char* mode = file.StringOf("Mode", "");
    cluster.StoreLinkBlendMode(SameNoCase(mode, "Additive") ? FbxCluster::kAdditive
                               : SameNoCase(mode, "Total1") ? FbxCluster::kTotalOne
                                                            : FbxCluster::kNormalize);
    if (file.SelectField("UserData"))
    {
        KitString id = file.NextString();
        cluster.StoreUserData(id.ConstChars(), file.NextString());
        file.ReleaseField();
    }
    const int32_t count = ReadIndexArray(
        file, "Indexes",
        [&](int32_t n)
        { return cluster.ResizeWeightedIndices(n) ? cluster.IndexValues() : nullptr; });
    if (count > 0 && file.SelectField("Weights"))
    {
        reader.ReadDoublesInto(count, cluster.WeightValues());
        file.ReleaseField();
    }
}

} // namespace

void Fbx7ReaderImpl::ReadDoublesInto(int32_t count, double* buffer)
{
    int32_t available = 0;
    const double* values = file_->NextDoubleArray(&available);
    const int32_t used = values ? std::clamp(available, 0, count) : 0;
    std::copy(values, values + used, buffer);
    std::fill(buffer + used, buffer + count, 0.0);
}

bool Fbx7ReaderImpl::ReadMatrixInto(const char* name, AffineMatrix& matrix)
{
    if (!file_->SelectField(name))
        return false;
    ReadDoublesInto(16, matrix.Data());
    file_->ReleaseField();
    return true;
}

bool Fbx7ReaderImpl::ReadSkin(FbxSkin& skin)
{
    FieldFile& file = *file_;
    const int32_t version = file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&skin);
    if (file.SelectField("Link_DeformAcuracy"))
    {
        skin.StoreLinkAccuracy(file.NextDouble());
        file.ReleaseField();
    }
    if (version <= 100)
        return true;
    const char* type = file.StringOf("SkinningType", "");
    skin.StoreSkinningMethod(SameNoCase(type, "Linear")           ? FbxSkin::kLinearSkinning
                             : SameNoCase(type, "DualQuaternion") ? FbxSkin::kDualQuaternionSkinning
                             : SameNoCase(type, "Blend")          ? FbxSkin::kBlendSkinning
                                                                  : FbxSkin::kUnknownSkinning);
    if (skin.SkinningMethod() != FbxSkin::kBlendSkinning)
        return true;
    const int32_t count = ReadIndexArray(
        file, "Indexes",
        [&](int32_t n) { return skin.ResizeBlendEntries(n) ? skin.BlendIndexValues() : nullptr; });
    if (count > 0 && file.SelectField("BlendWeights"))
    {
        ReadDoublesInto(count, skin.BlendWeightValues());
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::ReadCluster(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&cluster);
    ReadClusterPoints(*this, cluster);
    AffineMatrix transform;
    AffineMatrix link;
    ReadMatrixInto("Transform", transform);
    ReadMatrixInto("TransformLink", link);
    cluster.StoreTransform(link * transform);
    cluster.StoreTransformLink(link);
    if (file.SelectField("AssociateModel"))
    {
        if (file.EnterChildren())
        {
            AffineMatrix associate;
            if (ReadMatrixInto("Transform", associate))
                cluster.StoreAssociateTransform(link * associate);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    AffineMatrix parent;
    if (ReadMatrixInto("TransformParent", parent))
        cluster.StoreParentTransform(parent);
    return true;
}

bool Fbx7ReaderImpl::ReadBlendShape(FbxBlendShape& blendShape)
{
    file_->IntOf("Version", 100);
    return ReadPropertiesWithProgress(&blendShape);
}

bool Fbx7ReaderImpl::ReadBlendShapeChannel(FbxBlendShapeChannel& channel)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&channel);
    if (file.SelectField("FullWeights"))
    {
        // The count the record states is what the array holds, so the buffer is bounded by it.
        int32_t count = 0;
        const double* values = file.NextDoubleArray(&count);
        if (values && channel.SetFullWeightCount(std::max(count, 0)))
            std::copy(values, values + std::max(count, 0), channel.FullWeights());
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::ReadDeformerLinks(FbxGeometry& geometry)
{
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Link", true))
        return true;
    FieldFile& file = *file_;
    FbxSkin* skin = nullptr;
    const int count = file.RecordCountOf("Link");
    for (int i = 0; i < count; ++i)
    {
        if (!file.SelectRecordOf("Link", i))
            continue;
        if (FbxCluster* cluster = FbxCluster::MakeInManager(manager_, ""))
        {
            ReadClusterLink(*cluster);
            if (geometry.DeformerCountOfType(kSkinDeformer) < 1)
            {
                skin = FbxSkin::MakeInManager(manager_, "");
                if (skin && geometry.AttachDeformer(skin) < 0)
                {
                    skin->DropObject(false);
                    skin = nullptr;
                }
            }
            // A geometry that had a skin before its first link keeps its clusters unattached.
            if (skin)
                skin->AttachCluster(cluster);
        }
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::ReadClusterLink(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    cluster.StoreLinkNodeName(file.NextString());
    if (!file.EnterChildren())
        return true;
    ReadClusterPoints(*this, cluster);
    AffineMatrix transform;
    ReadMatrixInto("Transform", transform);
    cluster.StoreTransform(transform);
    AffineMatrix link;
    if (ReadMatrixInto("TransformLink", link))
        cluster.StoreTransformLink(link);
    // Both go through the cluster's stored form, as the matrices of a cluster object do not.
    cluster.StoreTransform(cluster.ReadTransformLink() * cluster.ReadTransform());
    if (file.SelectField("AssociateModel"))
    {
        cluster.StoreAssociateNodeName(file.NextString());
        if (file.EnterChildren())
        {
            AffineMatrix associate;
            if (ReadMatrixInto("Transform", associate))
            {
                cluster.StoreAssociateTransform(associate);
                cluster.StoreAssociateTransform(cluster.ReadTransformLink() *
                                                cluster.ReadAssociateTransform());
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    AffineMatrix parent;
    if (ReadMatrixInto("TransformParent", parent))
        cluster.StoreParentTransform(parent);
    file.LeaveChildren();
    return true;
}

} // namespace kit
