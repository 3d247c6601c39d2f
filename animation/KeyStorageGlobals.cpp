#include "animation/KeyStorageGlobals.h"

#include "animation/KeyAttrPool.h"
#include "animation/KeyBlockAllocator.h"
#include "foundation/KitMemory.h"

namespace kit
{

namespace
{

struct GlobalState
{
    ~GlobalState() { attrs.FreeAll(); }

    KeyAttrPool attrs;
    KeyBlockAllocator blocks{1};
};

GlobalState* gState = nullptr;
// The slabs of released states that still held records when they went: freed once the last
// record is released (or at the next release of a state, if that comes first). Never freed on
// its own, as curves may release records after any static object has gone.
constinit KeyAttrPool gOrphanSlabs;

GlobalState* State()
{
    if (!gState)
    {
        gState = KitNew<GlobalState>();
        KeyStorageGlobals::gAttrPool = gState ? &gState->attrs : nullptr;
    }
    return gState;
}

} // namespace

namespace KeyStorageGlobals
{

void Init()
{
    State();
}

void Release()
{
    if (!gState)
        return;
    if (gLiveAttrs == 0)
        gOrphanSlabs.FreeAll();
    else
        gState->attrs.MoveSlabsTo(gOrphanSlabs);
    KitDelete(gState);
    gState = nullptr;
    gAttrPool = nullptr;
}

bool Started()
{
    return gState != nullptr;
}

KeyAttr* TakeAttrStarting(uint32_t flags, const KeyAttrData& data)
{
    return State() ? TakeAttr(flags, data) : nullptr;
}

void ReleaseOrphanedAttr()
{
    if (gLiveAttrs == 0)
        gOrphanSlabs.FreeAll();
}

int64_t LiveAttrCount()
{
    return gLiveAttrs;
}

KeyBlockAllocator* Blocks()
{
    GlobalState* state = State();
    return state ? &state->blocks : nullptr;
}

} // namespace KeyStorageGlobals

} // namespace kit
