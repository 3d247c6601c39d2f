// The walk that gathers the objects an object depends on: its source objects, and the owners of
// its source properties, then theirs, down to a depth budget. The set is ordered by address and
// only its keys matter; objects already in it are neither counted nor walked again, so cycles
// end. The start object itself is added only when a cycle leads back to it.
#pragma once

#include "foundation/KitMap.h"
#include "objects/ObjectFilter.h"

namespace kit
{

class FbxObject;

using ConnectedObjectSet = KitMap<FbxObject*, bool>;

// The deepest budget walked: objects up to this many links away are added, the farthest ones
// without being walked.
inline constexpr unsigned kMaxConnectionWalkDepth = 255;

// Adds the objects that pass the filter (an empty filter passes every object) and returns how
// many were added. A budget of 0 or above kMaxConnectionWalkDepth adds nothing; a budget of 1
// adds the direct sources only. The recursion is at most the budget deep.
int CollectConnectedObjects(ConnectedObjectSet& set, FbxObject* object, ObjectFilter filter,
                            unsigned budget);

} // namespace kit
