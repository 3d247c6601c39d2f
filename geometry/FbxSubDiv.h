// A subdivision surface: a ladder of meshes from the base mesh (level 0) to the finest one (the
// last level), with the current level shown and the smoothness. The meshes are attributes of
// the subdivision's node; the levels only point at them (not owned).
#pragma once

#include "foundation/KitArray.h"
#include "geometry/FbxGeometry.h"

#include <cstdint>

namespace kit
{

class FbxMesh;

class FbxSubDiv : public ObjectClass<FbxSubDiv, FbxGeometry>
{
public:
    // The most levels a subdivision takes: each level multiplies the faces, so more than this
    // is no real surface but a file's claim.
    static constexpr int32_t kMaxLevels = 16;

    // Only for allocators.
    FbxSubDiv(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    NodeAttributeKind AttributeKind() const override { return kSubDivAttribute; }

    // Stores the three numbers and makes levelCount empty levels. False, with nothing changed,
    // for a count outside 1 .. kMaxLevels.
    bool InitLevels(int32_t levelCount, int32_t scheme, int32_t tessellationPattern);
    int32_t LevelCount() const { return levels_.Count(); }
    int32_t Scheme() const { return scheme_; }
    int32_t TessellationPattern() const { return pattern_; }
    // Null outside 0 .. count - 1 and for a level without mesh.
    FbxMesh* LevelMesh(int32_t level) const;
    // Level 0 and the last level; nothing without levels.
    void StoreBaseMesh(FbxMesh* mesh);
    void StoreFinalMesh(FbxMesh* mesh);
    FbxMesh* BaseMesh() const { return LevelMesh(0); }
    FbxMesh* FinalMesh() const { return LevelMesh(LevelCount() - 1); }

    void StoreCurrentLevel(int32_t level) { currentLevel_ = level; }
    int32_t CurrentLevel() const { return currentLevel_; }
    void StoreSmoothness(int32_t smoothness) { smoothness_ = smoothness; }
    int32_t Smoothness() const { return smoothness_; }

private:
    KitArray<FbxMesh*> levels_;
    int32_t scheme_ = 0;
    int32_t pattern_ = 0;
    int32_t currentLevel_ = 0;
    int32_t smoothness_ = 0;
};

} // namespace kit
