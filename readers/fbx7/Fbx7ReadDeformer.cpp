// "Deformer" records: skins, clusters, blend shapes and blend-shape channels, and the "Link"
// records older files keep inside a mesh, from which the reader makes the skin and clusters.
// Index and weight arrays go into the deformer's buffers in one copy each; whether the indices
// lie inside the deformed geometry is checked once the connections say which geometry that is.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/DeformerRecords.h"
#include "fileio/FieldFile.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"

#include <algorithm>
#include <strings.h>

namespace kit
{

namespace
{

bool SameNoCase(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

} // namespace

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
    const int32_t count = DeformerRecords::ReadIndexArray(
        file, "Indexes",
        [&](int32_t n) { return skin.ResizeBlendEntries(n) ? skin.BlendIndexValues() : nullptr; });
    if (count > 0 && file.SelectField("BlendWeights"))
    {
        DeformerRecords::ReadDoublesInto(file, count, skin.BlendWeightValues());
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::ReadCluster(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&cluster);
    DeformerRecords::ReadClusterPoints(file, cluster);
    DeformerRecords::ReadClusterMatrices(file, cluster);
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
    if (objectOptions_.deformerLinks)
        DeformerRecords::ReadDeformerLinks(*file_, geometry, manager_);
    return true;
}

} // namespace kit
