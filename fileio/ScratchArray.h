// An array a reader decodes from a record only to look at it before it goes (a curve's key
// times, a property's attribute words): up to kInline elements live in the object itself, so
// the small arrays of many records cost no heap call; longer ones go to the heap. The file's
// status tells why a decode failed (corrupt array, or InsufficientMemory).
#pragma once

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"

#include <cstdint>

namespace kit
{

template <class T, int32_t kInline = 64> class ScratchArray
{
public:
    ScratchArray() = default;
    ~ScratchArray() { Release(); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    // The array at the cursor of the file's selected record, elements of the kind (whose size
    // must be T's); false, and empty, when there is none or it does not decode.
    bool Decode(FieldFile& file, FieldArrayKind kind)
    {
        Clear();
        if (ArrayElementSize(kind) != sizeof(T))
            return false;
        if (file.IsBinaryFile())
            return DecodeBinary(file, kind);
        const int32_t count = file.NextArrayCount(kind);
        if (count < 1 || !Reserve(file, count))
            return false;
        if (!file.NextArrayInto(kind, items_, count))
        {
            Clear();
            return false;
        }
        count_ = count;
        return true;
    }

    void Clear()
    {
        Release();
        count_ = 0;
    }

    int32_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    const T* Items() const { return items_; }
    const T& operator[](int32_t index) const { return items_[index]; }

private:
    // A binary array's header is checked once, where the count and the decoding both need it.
    bool DecodeBinary(FieldFile& file, FieldArrayKind kind)
    {
        BinaryArray array;
        if (file.NextBinaryArray(kind, &array) != ArrayStatus::Decoded || array.count < 1 ||
            !Reserve(file, int32_t(array.count)))
            return false;
        const ArrayStatus status = array.DecodeInto(items_);
        if (status != ArrayStatus::Decoded)
        {
            if (status == ArrayStatus::Corrupt)
                file.ReportCorrupt();
            else if (status == ArrayStatus::NoMemory)
                file.Status()->SetFixed(KitStatus::InsufficientMemory);
            Clear();
            return false;
        }
        count_ = int32_t(array.count);
        return true;
    }

    // Room for count elements (count > 0); false, reported, when the heap refuses it.
    bool Reserve(FieldFile& file, int32_t count)
    {
        if (count <= kInline)
            return true;
        items_ = static_cast<T*>(KitMalloc(size_t(count) * sizeof(T)));
        if (items_)
            return true;
        items_ = inline_;
        file.Status()->SetFixed(KitStatus::InsufficientMemory);
        return false;
    }

    void Release()
    {
        if (items_ != inline_)
            KitFree(items_);
        items_ = inline_;
    }

    T inline_[kInline];
    T* items_ = inline_;
    int32_t count_ = 0;
};

} // namespace kit
