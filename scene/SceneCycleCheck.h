// Finds a node that a file made its own ancestor. The readers run it right after reading the
// body of a file, unless the relaxed check is asked for, and fail the read on a cycle. Only
// the parent-to-child links of the nodes reached from the scene's root node are followed; the
// check changes nothing in the scene.
#pragma once

#include "foundation/KitStatus.h"

namespace kit
{

class FbxScene;

class SceneCycleCheck
{
public:
    // Neither the scene nor the status (both may be null) is owned.
    SceneCycleCheck(const FbxScene* scene, KitStatus* status) : scene_(scene), status_(status) {}

    // False, with code 8 "Cycle(s) detected in the scene graph" in the status, when a node is
    // reached again on its own path from the root; true otherwise, and for a null scene. A
    // node reached through two parents is no cycle. One report, however many cycles.
    bool IsAcyclic() const { return !FindCycle(); }
    bool FindCycle() const;

private:
    const FbxScene* scene_;
    KitStatus* status_;
};

} // namespace kit
