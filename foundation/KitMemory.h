// The scene kit's heap: every block goes through KitMalloc, KitCalloc, KitRealloc and KitFree,
// each forwarding to a replaceable process-wide handler (the C run-time function by default).
// Handlers are replaced before the kit allocates anything, as a matched set: a block is released
// through whatever release handler is installed at that time.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kit
{

using MallocHandler = void* (*)(size_t size);
using CallocHandler = void* (*)(size_t count, size_t size);
using ReallocHandler = void* (*)(void* block, size_t size);
using FreeHandler = void (*)(void* block);

// The four handler slots. Setters store without any test; a null slot falls back to the C
// run-time function.
namespace MemoryHooks
{
void SetMalloc(MallocHandler handler);
void SetCalloc(CallocHandler handler);
void SetRealloc(ReallocHandler handler);
void SetFree(FreeHandler handler);
MallocHandler CurrentMalloc();
CallocHandler CurrentCalloc();
ReallocHandler CurrentRealloc();
FreeHandler CurrentFree();
MallocHandler RuntimeMalloc();
CallocHandler RuntimeCalloc();
ReallocHandler RuntimeRealloc();
FreeHandler RuntimeFree();
} // namespace MemoryHooks

// Null when the handler yields no memory. KitCalloc fails when count x size overflows.
// KitRealloc of null allocates; on failure the old block stays valid. Blocks of 2 MB and more
// are advised to the system for huge pages, which makes large arrays much cheaper to fill.
void* KitMalloc(size_t size);
void* KitCalloc(size_t count, size_t size);
void* KitRealloc(void* block, size_t size);
// A null block is handed to the release handler like any other.
void KitFree(void* block);

void FreeIfNotNull(void* block);

// The C run-time functions themselves, whatever handlers are installed: a block from these is
// released with KitRawFree, never with KitFree.
void* KitRawMalloc(size_t size);
void* KitRawCalloc(size_t count, size_t size);
void* KitRawRealloc(void* block, size_t size);
void KitRawFree(void* block);

// Releases a block held in a pointer when it is not null and stores null there.
template <class T> void FreeAndNull(T*& pointer)
{
    if (pointer)
    {
        KitFree(const_cast<std::remove_cv_t<T>*>(pointer));
        pointer = nullptr;
    }
}

// A copy of a NUL-terminated text in a block of strlen + 1 bytes (KitFree releases it);
// null for a null text or when memory runs out.
char* KitDuplicateText(const char* text);
char16_t* KitDuplicateWideText(const char16_t* text);

// Overflow-checked size arithmetic: false (and *result untouched) when the result wraps.
inline bool KitSizeAdd(size_t a, size_t b, size_t* result)
{
    size_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return false;
    *result = sum;
    return true;
}

inline bool KitSizeMul(size_t a, size_t b, size_t* result)
{
    size_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return false;
    *result = product;
    return true;
}

// Builds one object in a KitMalloc block; null when memory runs out.
template <class T, class... Args> T* KitNew(Args&&... args)
{
    void* block = KitMalloc(sizeof(T));
    if (!block)
        return nullptr;
    return ::new (block) T(std::forward<Args>(args)...);
}

// Destroys an object made by KitNew (through its virtual destructor when it has one) and
// releases its block; null does nothing.
template <class T> void KitDelete(T* object)
{
    if (!object)
        return;
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    else
        block = object;
    object->~T();
    KitFree(block);
}

// Lets standard containers take their memory from the kit's handlers.
template <class T> struct KitAllocator
{
    using value_type = T;
    KitAllocator() noexcept = default;
    template <class U> KitAllocator(const KitAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        size_t bytes;
        void* block = KitSizeMul(n, sizeof(T), &bytes) ? KitMalloc(bytes) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { KitFree(block); }

    template <class U> bool operator==(const KitAllocator<U>&) const noexcept { return true; }
};

} // namespace kit
