// "Pose" records: bind and rest poses, one entry per "PoseNode" naming a node read before.
#include "fileio/FieldFile.h"
#include "foundation/Matrix4d.h"
#include "readers/fbx7/Fbx7ObjectRecord.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

// The array's values row by row; fewer than 16 leave zeros, an empty array the zero matrix.
Matrix4d MatrixOf(FieldFile& file)
{
    Matrix4d matrix;
    if (!file.SelectField("Matrix"))
        return matrix;
    int32_t count = 0;
    const double* values = file.NextDoubleArray(&count);
    const int used = values ? std::clamp(count, 0, 16) : 0;
    for (int i = 0; i < 16; ++i)
        matrix.SetElement(i / 4, i % 4, i < used ? values[i] : 0.0);
    file.ReleaseField();
    return matrix;
}

} // namespace

FbxObject* Fbx7ReaderImpl::MakePose(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    FbxPose* pose = FbxPose::MakeInManager(reader.Manager(), record.name);
    if (!pose)
        return nullptr;
    const bool isBind = std::strcmp(record.subType, "BindPose") == 0;
    pose->WritePoseKind(isBind);
    reader.ReadPose(*pose, isBind);
    return pose;
}

bool Fbx7ReaderImpl::ReadPose(FbxPose& pose, bool isBind)
{
    FieldFile& file = *File();
    ReadPropertiesWithProgress(&pose);
    // The count is only a claim: never more rounds than there are records.
    const int count = std::min(file.IntOf("NbPoseNodes", 0), file.RecordCountOf("PoseNode"));
    for (int i = 0; i < count && file.SelectField("PoseNode"); ++i)
    {
        if (file.EnterChildren())
        {
            const int64_t id = file.Int64Of("Node", 0);
            const Matrix4d matrix = MatrixOf(file);
            const bool local = !isBind && file.IntOf("Local", 0) != 0;
            FbxNode* node = id != -1 ? ObjectAs<FbxNode>(ObjectById(id)) : nullptr;
            if (node)
                pose.AppendNodeEntry(node, matrix, local, false);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    return true;
}

} // namespace kit
