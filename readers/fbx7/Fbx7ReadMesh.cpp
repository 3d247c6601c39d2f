// A 7.x "Geometry" record of subtype "Mesh": its block, then the records it shares with older
// files (MeshRecordReader), the deformer links and the shapes older files keep inside it.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "fileio/MeshRecordReader.h"
#include "geometry/FbxMesh.h"

namespace kit
{

bool Fbx7ReaderImpl::ReadMesh(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    file.IntOf("GeometryVersion", 0);
    ReadPropertiesWithProgress(&mesh);
    MeshRecordReader(file, Status(), mesh, kFbx7MeshRecords).ReadAll();
    ReadDeformerLinks(mesh);
    ReadShapes(mesh);
    return true;
}

} // namespace kit
