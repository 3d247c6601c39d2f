/*
 * Reads the deformer records of FBX model blocks into skins, clusters and blend shapes. Numbers
 * come through RecordNumbers into per-call scratch vectors and are copied into buffers the objects
 * size themselves. ReadDeformerLinks makes one cluster per selected "Link" record and hangs them
 * on a single skin, with ReadClusterLink reading each link's indexes, weights and matrices.
 * ReadShapeRecords turns each "Shape" record into a shape and a channel targeting it at 100,
 * gathered under one blend shape. Objects that fail to fill are dropped again.
 */
#include "fileio/DeformerRecords.h"

#include "fileio/FieldFile.h"
#include "fileio/RecordNumbers.h"
#include "foundation/AffineMatrix.h"
#include "foundation/KitString.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace kit
{

namespace
{

bool SameNoCase(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

// The name after the first "::" of a record's text.
const char* AfterClassPrefix(const char* text)
{
    const char* separator = std::strstr(text, "::");
    return separator ? separator + 2 : text;
}

// In the container when there is one, else at the manager's top level.
template <class T> T* MakeObject(FbxObjectManager* manager, FbxObject* container, const char* name)
{
    return container ? T::MakeInContainer(container, name) : T::MakeInManager(manager, name);
}

} // namespace

namespace DeformerRecords
{

// Returns how many indices were stored: 0 when the record is missing, holds no numbers, or resize
// gives no buffer. resize receives the count and must return room for that many values.
int32_t ReadIndexArray(FieldFile& file, const char* name,
                       const std::function<int32_t*(int32_t count)>& resize)
{
    if (!file.SelectField(name))
        return 0;
    int32_t count = 0;
    std::vector<int32_t> scratch;
    const int32_t* values = RecordNumbers(file, scratch, count);
    int32_t* indices = values && count > 0 ? resize(count) : nullptr;
    if (indices)
        std::copy(values, values + count, indices);
    else
        count = 0;
    file.ReleaseField();
    return count;
}

void ReadDoublesInto(FieldFile& file, int32_t count, double* buffer)
{
    int32_t available = 0;
    std::vector<double> scratch;
    const double* values = RecordNumbers(file, scratch, available);
    // Copies at most count values and zero-fills the rest. With count 16 and 10 values read, 10
    // are copied and 6 set to 0; with 20 read, only 16 are copied.
    const int32_t used = values ? std::clamp(available, 0, count) : 0;
    std::copy(values, values + used, buffer);
    std::fill(buffer + used, buffer + count, 0.0);
}

bool ReadMatrixInto(FieldFile& file, const char* name, AffineMatrix& matrix)
{
    if (!file.SelectField(name))
        return false;
    ReadDoublesInto(file, 16, matrix.Data());
    file.ReleaseField();
    return true;
}

void ReadClusterPoints(FieldFile& file, FbxCluster& cluster)
{
    const char* mode = file.StringOf("Mode", "");
    // Mode is compared ignoring case; a missing or unknown mode, which defaults to "", means
    // normalize.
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
    // Weights are read only after indices were stored, and exactly as many as there are indices,
    // padded with zeros when the record is short.
    if (count > 0 && file.SelectField("Weights"))
    {
        ReadDoublesInto(file, count, cluster.WeightValues());
        file.ReleaseField();
    }
}

void ReadClusterMatrices(FieldFile& file, FbxCluster& cluster)
{
    AffineMatrix transform;
    AffineMatrix link;
    ReadMatrixInto(file, "Transform", transform);
    ReadMatrixInto(file, "TransformLink", link);
    // The stored transform is the link matrix times the read transform; the associate transform
    // below is multiplied by the link the same way.
    cluster.StoreTransform(link * transform);
    cluster.StoreTransformLink(link);
    if (file.SelectField("AssociateModel"))
    {
        if (file.EnterChildren())
        {
            AffineMatrix associate;
            if (ReadMatrixInto(file, "Transform", associate))
                cluster.StoreAssociateTransform(link * associate);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    AffineMatrix parent;
    if (ReadMatrixInto(file, "TransformParent", parent))
        cluster.StoreParentTransform(parent);
}

void ReadClusterLink(FieldFile& file, FbxCluster& cluster)
{
    // The link record's value names the node; the rest is read only when the record has children.
    cluster.StoreLinkNodeName(file.NextString());
    if (!file.EnterChildren())
        return;
    ReadClusterPoints(file, cluster);
    AffineMatrix transform;
    ReadMatrixInto(file, "Transform", transform);
    cluster.StoreTransform(transform);
    AffineMatrix link;
    if (ReadMatrixInto(file, "TransformLink", link))
        cluster.StoreTransformLink(link);
    // Both go through the cluster's stored form, as the matrices of a cluster object do not.
    cluster.StoreTransform(cluster.ReadTransformLink() * cluster.ReadTransform());
    if (file.SelectField("AssociateModel"))
    {
        cluster.StoreAssociateNodeName(file.NextString());
        if (file.EnterChildren())
        {
            AffineMatrix associate;
            if (ReadMatrixInto(file, "Transform", associate))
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
    if (ReadMatrixInto(file, "TransformParent", parent))
        cluster.StoreParentTransform(parent);
    file.LeaveChildren();
}

void ReadDeformerLinks(FieldFile& file, FbxGeometry& geometry, FbxObjectManager* manager)
{
    FbxSkin* skin = nullptr;
    const int count = file.RecordCountOf("Link");
    for (int i = 0; i < count; ++i)
    {
        if (!file.SelectRecordOf("Link", i))
            continue;
        if (FbxCluster* cluster = FbxCluster::MakeInManager(manager, ""))
        {
            ReadClusterLink(file, *cluster);
            // The skin is made only while the geometry counts no skin deformer. Once a skin is
            // attached, later links skip this step and reuse the local pointer.
            if (geometry.DeformerCountOfType(kSkinDeformer) < 1)
            {
                skin = FbxSkin::MakeInManager(manager, "");
                // A skin the geometry refuses is dropped, and the next link tries again with a new
                // one.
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
}

bool ReadShapeRecords(FieldFile& file, FbxGeometry& geometry, FbxObjectManager* manager,
                      FbxObject* container, const ShapeRecordReader& readShape)
{
    const int count = file.RecordCountOf("Shape");
    // The blend shape would be dropped again at once without channels.
    if (count == 0)
        return true;
    FbxBlendShape* blendShape = MakeObject<FbxBlendShape>(manager, container, "");
    if (!blendShape)
        return false;
    geometry.AttachDeformer(blendShape);
    KitString baseName;
    bool result = true;
    // A shape that cannot be made sets result to false, which ends the loop once this record is
    // released.
    for (int i = 0; i < count && result; ++i)
    {
        if (!file.SelectRecordOf("Shape", i))
            continue;
        // For "Shape::Body.Smile" the shape is named "Body.Smile", its channel "Smile", and, from
        // the first record only, the blend shape "Body". A name without a dot names the channel
        // whole and leaves the base name empty.
        const KitString shapeName = AfterClassPrefix(file.NextString());
        const char* lastDot = std::strrchr(shapeName.ConstChars(), '.');
        const char* channelName = lastDot ? lastDot + 1 : shapeName.ConstChars();
        if (i == 0 && lastDot)
            baseName = shapeName.Substring(0, size_t(lastDot - shapeName.ConstChars()));
        FbxShape* shape = MakeObject<FbxShape>(manager, container, shapeName.ConstChars());
        if (!shape)
            result = false;
        else if (readShape(*shape))
        {
            FbxBlendShapeChannel* channel =
                MakeObject<FbxBlendShapeChannel>(manager, container, channelName);
            if (channel)
                blendShape->AttachChannel(channel);
            // A shape whose channel cannot be made, or that the channel refuses as a target at
            // weight 100, is dropped together with the channel.
            if (!channel || !channel->AttachTarget(shape, 100.0))
            {
                shape->DropObject(false);
                if (channel)
                    channel->DropObject(false);
            }
        }
        else
            shape->DropObject(false);
        file.ReleaseField();
    }
    blendShape->AssignNameAndInitial(baseName.ConstChars());
    // A blend shape left with no channel, because every shape was refused, is dropped; the result
    // still reports only failures to make a shape.
    if (blendShape->ChannelCount() == 0)
        blendShape->DropObject(false);
    return result;
}

} // namespace DeformerRecords

} // namespace kit
