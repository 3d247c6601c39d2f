/*
 * Keeps a subdivision's levels as pointers to meshes it does not own; InitLevels sizes the ladder
 * and the other methods index into it.
 */
#include "geometry/FbxSubDiv.h"

namespace kit
{

bool FbxSubDiv::InitLevels(int32_t levelCount, int32_t scheme, int32_t tessellationPattern)
{
    if (levelCount < 1 || levelCount > kMaxLevels)
        return false;
    levels_.Clear();
    for (int32_t i = 0; i < levelCount; ++i)
        levels_.Append(nullptr);
    scheme_ = scheme;
    pattern_ = tessellationPattern;
    return true;
}

FbxMesh* FbxSubDiv::LevelMesh(int32_t level) const
{
    return level >= 0 && level < levels_.Count() ? levels_[level] : nullptr;
}

void FbxSubDiv::StoreBaseMesh(FbxMesh* mesh)
{
    if (levels_.Count() > 0)
        levels_[0] = mesh;
}

void FbxSubDiv::StoreFinalMesh(FbxMesh* mesh)
{
    // With three levels this writes level 2; with one level, the base and final meshes share level
    // 0.
    if (levels_.Count() > 0)
        levels_[levels_.Count() - 1] = mesh;
}

} // namespace kit
