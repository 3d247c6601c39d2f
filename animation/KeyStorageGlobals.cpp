#include "animation/KeyStorageGlobals.h"

#include "animation/KeyBlockAllocator.h"
#include "foundation/KitMemory.h"
#include "foundation/MemoryPool.h"

namespace kit
{

namespace
{

struct GlobalState
{
    MemoryPool attrPool{sizeof(KeyAttr), 0, true, false};
    KeyBlockAllocator blocks{1};
};

GlobalState* gState = nullptr;
int64_t gLiveAttrs = 0;

GlobalState* State()
{
    if (!gState)
        gState = KitNew<GlobalState>();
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
    KitDelete(gState);
    gState = nullptr;
}

bool Started()
{
    return gState != nullptr;
}

KeyAttr* TakeAttr(uint32_t flags, const KeyAttrData& data)
{
    GlobalState* state = State();
    void* block = state ? state->attrPool.TakeBlock() : KitMalloc(sizeof(KeyAttr));
    if (!block)
        return nullptr;
    ++gLiveAttrs;
    return ::new (block) KeyAttr{flags, data, 1};
}

void ReleaseAttr(KeyAttr* attr)
{
    if (!attr || --attr->shareCount > 0 || attr == &gDefaultAttr)
        return;
    --gLiveAttrs;
    if (gState)
        gState->attrPool.ReturnBlock(attr);
    else
        KitFree(attr);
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
