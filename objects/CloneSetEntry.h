// A clone set: an ordered map (ascending origin address) from each object to clone to its entry,
// which says how the clone is made (the kind handed to FbxObject::MakeClone) and how the origin's
// connections are carried over to the clone. The set owns its entries, never the objects.
#pragma once

#include "foundation/KitMap.h"

#include <cstdint>

namespace kit
{

class FbxObject;

struct CloneSetEntry
{
    enum SourcePolicy : int32_t
    {
        // Link the clone to the origin's sources that are not redirected.
        kKeepSources = 0x1,
        // Sources that are members of the set are linked as their clones.
        kRedirectMemberSources = 0x2,
    };
    enum DestinationPolicy : int32_t
    {
        // Link the clone to the origin's destinations that lie outside the set.
        kKeepOutsideDestinations = 0x1,
    };

    // Note the order: source policy, destination policy, then the kind.
    CloneSetEntry(int32_t sourcePolicyBits, int32_t destinationPolicyBits, int32_t cloneKind)
        : kind(cloneKind), sourcePolicy(sourcePolicyBits), destinationPolicy(destinationPolicyBits)
    {
    }

    int32_t kind;
    int32_t sourcePolicy;
    int32_t destinationPolicy;
    // Null until the member is cloned.
    FbxObject* clone = nullptr;
    bool layersRelinked = false;
    bool connectionsCopied = false;
};

using CloneSet = KitMap<FbxObject*, CloneSetEntry>;

} // namespace kit
