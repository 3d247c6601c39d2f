/*
 * Recognises the extra top node by a substring match on its name.
 */
#include "scene/FbxRootNode.h"

#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

bool IsFbxRootNode(const FbxNode* node)
{
    return node && std::strstr(node->ReadName(), "Fbx_Root") != nullptr;
}

} // namespace kit
