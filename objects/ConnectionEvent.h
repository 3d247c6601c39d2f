// The record the PropertyRef link operations hand to the owners of both ends, the source's owner
// first, before and after a link is made or removed. A false answer to kind 0 or 3 vetoes.
#pragma once

#include <cstdint>

namespace kit
{

class PropertyRef;

struct ConnectionEvent
{
    enum Kind : int32_t
    {
        kMayLink = 0,
        kLinking = 1,
        kLinkAttempted = 2,
        kMayUnlink = 3,
        kUnlinking = 4,
        kUnlinkAttempted = 5,
    };
    // Masks of kinds, one bit per kind: what an owner's hook acts on.
    static constexpr uint32_t Bit(Kind kind) { return uint32_t(1) << kind; }
    static constexpr uint32_t kAllKinds = (uint32_t(1) << (kUnlinkAttempted + 1)) - 1;
    static constexpr uint32_t kUnlinkKinds =
        (uint32_t(1) << kMayUnlink) | (uint32_t(1) << kUnlinking) |
        (uint32_t(1) << kUnlinkAttempted);
    // Which side the operation was asked on.
    enum Side : int32_t
    {
        kAskedOnDestination = 0,
        kAskedOnSource = 1,
    };

    int32_t kind;
    int32_t side;
    const PropertyRef* source;
    const PropertyRef* destination;
    // For kLinkAttempted: ConnectionEnd::LinkChangeCount just after the link was made, 0 when
    // it was not. While the count stands, the link is there without a search for it.
    uint64_t linkedAtChange = 0;
};

} // namespace kit
