/*
 * Does the array's out-of-line work. Every buffer change goes through Reallocate, which checks the
 * byte count for overflow and leaves the array untouched when it fails.
 */
#include "geomproc/DescribedArray.h"

#include "foundation/KitMemory.h"

#include <cstddef>

namespace kit
{

bool DescribedArray::Reallocate(int32_t capacity)
{
    size_t bytes;
    if (!KitSizeMul(size_t(capacity), size_t(descriptor_->size), &bytes))
        return false;
    char* grown = static_cast<char*>(KitRealloc(elements_, bytes));
    if (!grown)
        return false;
    elements_ = grown;
    capacity_ = capacity;
    return true;
}

bool DescribedArray::ResizeBeyond(int32_t n, void (*initialise)(void* elements, int32_t count))
{
    if (n < 0)
        return false;
    if (n > capacity_)
    {
        if (!Reallocate(n))
            return false;
        // Only the elements past the old count are initialised. Example: count 3, capacity 4 and n
        // 10 reallocate to capacity 10 and initialise 7 elements.
        if (initialise)
            initialise(At(count_), n - count_);
    }
    else if (n < count_ && descriptor_->destroyRange)
        descriptor_->destroyRange(At(n), count_ - n);
    count_ = n;
    return true;
}

bool DescribedArray::Reserve(int32_t n)
{
    return n <= capacity_ || Reallocate(n);
}

void* DescribedArray::AppendGrowing()
{
    // Capacity goes 0 to 8, 24 to 32, then 32 to 64; the INT32_MAX / 2 test keeps the doubling
    // within int32.
    if (capacity_ > INT32_MAX / 2 || !Reallocate(capacity_ < 32 ? capacity_ + 8 : capacity_ * 2))
        return nullptr;
    return At(count_++);
}

void* DescribedArray::AppendCopy(const void* value)
{
    void* slot = Append();
    if (slot)
        descriptor_->copyOne(slot, value);
    return slot;
}

void DescribedArray::Release()
{
    Clear();
    KitFree(elements_);
    elements_ = nullptr;
    capacity_ = 0;
}

} // namespace kit
