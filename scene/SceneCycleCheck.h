// Finds a node that a file made its own ancestor. The readers run it (with the loose nodes)
// right after reading the body of a file, unless the relaxed check is asked for, and fail the
// read on a cycle. IsAcyclic follows only the parent-to-child links of the nodes reached from
// the scene's root node; the check changes nothing in the scene.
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
    // As IsAcyclic, and false too (with the same report) when following the parents
    // (FbxNode::ParentNode) of a scene node comes back round: the cycles the readers make,
    // where a node keeps one parent, lie among nodes the root does not reach. Linear in the
    // nodes.
    bool IsAcyclicWithLooseNodes() const;

private:
    bool FindParentLoop() const;

    const FbxScene* scene_;
    KitStatus* status_;
};

} // namespace kit
