// A growable array whose element type is described at run time by a shared, static
// ElementDescriptor: the container code knows sizes and the descriptor's operations only.
// DescribedArrayOf<T> is the typed face the triangulator uses for plain values; its appends
// and removals at the end need no descriptor call.
//
// Growth on append: capacity + 8 while below 32, then doubling. Every allocation is tested:
// an append gives null (false) and a resize or reserve false, the array unchanged, when memory
// runs out.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kit
{

struct ElementDescriptor
{
    void (*copyOne)(void* destination, const void* source);
    // Run on elements that leave the array; null when they need nothing.
    void (*destroyRange)(void* elements, int32_t count);
    int32_t size;
};

// Plain values copied as they are.
template <class T> const ElementDescriptor& PlainElementDescriptor()
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");
    static const ElementDescriptor descriptor = {[](void* destination, const void* source) {
                                                     *static_cast<T*>(destination) =
                                                         *static_cast<const T*>(source);
                                                 },
                                                 nullptr, int32_t(sizeof(T))};
    return descriptor;
}

class DescribedArray
{
public:
    explicit DescribedArray(const ElementDescriptor& descriptor) : descriptor_(&descriptor) {}
    DescribedArray(const DescribedArray&) = delete;
    DescribedArray& operator=(const DescribedArray&) = delete;
    ~DescribedArray() { Release(); }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    void* Data() { return elements_; }
    const void* Data() const { return elements_; }
    void* At(int32_t index) { return elements_ + int64_t(index) * descriptor_->size; }

    // Destroys the elements; the buffer stays.
    void Clear()
    {
        if (descriptor_->destroyRange && count_ > 0)
            descriptor_->destroyRange(elements_, count_);
        count_ = 0;
    }
    // Count n. Growing past the capacity makes it exactly n and runs the initialiser (if any)
    // on the new elements; shrinking destroys the dropped ones. Growing within the capacity
    // only sets the count, inline: scratch arrays are resized per polygon.
    [[gnu::always_inline]] bool Resize(int32_t n,
                                       void (*initialise)(void* elements, int32_t count) = nullptr)
    {
        if (n >= count_ && n <= capacity_) [[likely]]
        {
            count_ = n;
            return true;
        }
        return ResizeBeyond(n, initialise);
    }
    // Capacity at least n (exactly n when it grows).
    bool Reserve(int32_t n);
    // A new last element copied from the value, or an uninitialised one for the caller to fill;
    // null when the buffer cannot grow.
    void* AppendCopy(const void* value);
    void* Append() { return count_ < capacity_ ? At(count_++) : AppendGrowing(); }
    // Destroys the elements and frees the buffer.
    void Release();

protected:
    // Grows by the append rule and hands out the new last element; null when it cannot.
    void* AppendGrowing();

    char* elements_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;

private:
    // Resize's other cases: a new buffer, or elements to destroy.
    bool ResizeBeyond(int32_t n, void (*initialise)(void* elements, int32_t count));
    bool Reallocate(int32_t capacity);

    const ElementDescriptor* descriptor_;
};

template <class T> class DescribedArrayOf : public DescribedArray
{
public:
    DescribedArrayOf() : DescribedArray(PlainElementDescriptor<T>()) {}

    T* Items() { return reinterpret_cast<T*>(elements_); }
    const T* Items() const { return reinterpret_cast<const T*>(elements_); }
    T& operator[](int32_t index) { return Items()[index]; }
    const T& operator[](int32_t index) const { return Items()[index]; }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + count_; }
    // False when the array cannot grow.
    bool Push(const T& value)
    {
        if (count_ < capacity_) [[likely]]
        {
            Items()[count_++] = value;
            return true;
        }
        void* slot = AppendGrowing();
        if (!slot)
            return false;
        *static_cast<T*>(slot) = value;
        return true;
    }
    // Takes the last value (there must be one); plain values need no destruction.
    T Pop() { return Items()[--count_]; }
};

} // namespace kit
