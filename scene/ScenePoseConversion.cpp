/*
 * Walks every pose of the scene and multiplies each entry it converts by factor on the left,
 * storing the product back in place as a global entry; a null scene does nothing.
 */
#include "scene/ScenePoseConversion.h"

#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

namespace kit
{

void ConvertScenePoses(FbxScene* scene, const Matrix4d& factor, bool localsBelowRoot)
{
    if (!scene)
        return;
    const FbxNode* root = scene->RootNodeOf();
    for (int p = 0; p < scene->CountPoses(); ++p)
    {
        FbxPose* pose = scene->PoseAt(p);
        for (int i = 0; i < pose->EntryCount(); ++i)
        {
            const FbxNode* node = pose->NodeAt(i);
            // Global entries always convert; a local entry converts only when asked and its node's
            // parent is the root, so a null node stays as it is.
            const bool converted = !pose->IsLocalMatrixAt(i) ||
                                   (localsBelowRoot && node && node->ParentNode() == root);
            if (converted)
                pose->ReplaceEntryAt(i, factor * pose->MatrixAt(i), false);
        }
    }
}

} // namespace kit
