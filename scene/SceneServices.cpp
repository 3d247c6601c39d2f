/*
 * Installs the clone manager's scene root-node query on Start and clears it again with a null hook
 * on Stop.
 */
#include "scene/SceneServices.h"

#include "objects/ObjectCloneManager.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace SceneServices
{

void Start()
{
    ObjectCloneManager::InstallSceneRootNodeQuery(&FbxScene::RootNodeQuery);
}

void Stop()
{
    ObjectCloneManager::InstallSceneRootNodeQuery(nullptr);
}

} // namespace SceneServices

} // namespace kit
