/*
 * Returned whole blocks are kept on a singly linked list threaded through their own first bytes.
 * TakeBlock pops the head and GiveBack pushes onto it, so the most recently returned block is
 * reused first. SetSpareTarget trims the list down to a new limit.
 */
#include "animation/KeyBlockAllocator.h"

#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

void* KeyBlockAllocator::TakeBlock(size_t bytes)
{
    // A request smaller than a block, or any request made while no spare is held, gets zeroed
    // memory straight from the heap.
    if (bytes < kBlockBytes || !spares_)
        return KitCalloc(1, bytes < kBlockBytes ? bytes : kBlockBytes);
    Spare* spare = spares_;
    spares_ = spare->next;
    --spareCount_;
    // Spares are kept zeroed but for the link.
    spare->next = nullptr;
    return spare;
}

void KeyBlockAllocator::GiveBack(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes < kBlockBytes || spareCount_ >= spareTarget_)
    {
        KitFree(block);
        return;
    }
    // The whole block is zeroed before it is linked, so a spare is all zero except for the link,
    // which TakeBlock clears again.
    std::memset(block, 0, kBlockBytes);
    Spare* spare = static_cast<Spare*>(block);
    spare->next = spares_;
    spares_ = spare;
    ++spareCount_;
}

void KeyBlockAllocator::SetSpareTarget(int target)
{
    spareTarget_ = target;
    while (spareCount_ > spareTarget_)
    {
        Spare* spare = spares_;
        spares_ = spare->next;
        --spareCount_;
        KitFree(spare);
    }
}

} // namespace kit
