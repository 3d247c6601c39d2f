// "Model" records: the fields older 7.x files write outside the property block, read first so
// that the block's values win, then the block, then the node's transform record follows its
// properties.
#include "fileio/FieldFile.h"
#include "foundation/Vec4d.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

namespace
{

// Nodes written before this version inherit scale the older way; a fix-up after the read
// looks at the flag.
constexpr int32_t kFirstCurrentInheritVersion = 232;

int32_t ShadingModeOf(char letter)
{
    switch (letter)
    {
    case 'W':
        return 1;
    case 'F':
        return 2;
    case 'Y':
        return 3;
    case 'T':
        return 4;
    case 'U':
        return 5;
    default:
        return 0;
    }
}

// Exact words only: another spelling is no culling.
int32_t CullingModeOf(const char* word)
{
    if (std::strcmp(word, "CullingOnCCW") == 0)
        return 1;
    if (std::strcmp(word, "CullingOnCW") == 0)
        return 2;
    return 0;
}

Vec4d Double3Or0(FieldFile& file, const char* name)
{
    static constexpr double kZero[3] = {0, 0, 0};
    double value[3];
    file.Double3Of(name, value, kZero);
    return Vec4d(value[0], value[1], value[2]);
}

} // namespace

bool Fbx7ReaderImpl::ReadModel(FbxNode& node)
{
    FieldFile& file = *File();
    if (file.IntOf("Version", 100) < kFirstCurrentInheritVersion)
        node.WriteLegacyModelFlag(true);
    node.WriteShadingMode(ShadingModeOf(file.CharOf("Shading", '\0')));
    node.WriteCullingMode(CullingModeOf(file.StringOf("Culling", "")));
    node.WritePostTargetRotation(Double3Or0(file, "PostTargetRotation"));
    node.WriteUpTargetRotation(Double3Or0(file, "UpTargetRotation"));
    ReadPropertiesWithProgress(&node);
    node.SyncPivotsFromProperties();
    return true;
}

} // namespace kit
