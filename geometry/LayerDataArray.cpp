/*
 * Stores one layer's values of a single type in a LayerElementBuffer, either its own or one
 * adopted through ReplaceBuffer; for types that are not layer values buffer_ stays null and calls
 * report NoData. Access is coordinated through a write flag, a reader count and the mode opened by
 * LockData until ReleaseData. Each change runs inside a write frame that calls the buffer's
 * BeforeAccess and AfterWrite hooks. LockData in a different type hands out a converted copy,
 * which ReleaseData writes back after write-only access. status_ holds the outcome of the last
 * call and is set even by const methods.
 */
#include "geometry/LayerDataArray.h"

#include "foundation/KitMemory.h"
#include "objects/ConvertValue.h"

#include <cstring>

namespace kit
{

namespace
{
// Room for one value of any layer type, for values that must survive a reallocation.
struct alignas(16) ValueScratch
{
    // Sized for the largest value type and 16-byte aligned, so it can hold a copy of any element.
    uint8_t bytes[kLargestValueSize];
};
} // namespace

// Strings, blobs, distances, date-times, None and zero-sized types cannot be stored; the
// constructor leaves buffer_ null for them.
bool IsLayerValueType(PropertyTypeCode type)
{
    switch (type)
    {
    case TypeCode::None:
    case TypeCode::String:
    case TypeCode::Blob:
    case TypeCode::Distance:
    case TypeCode::DateTime:
        return false;
    default:
        return DataTypeSize(type) > 0;
    }
}

// ownBuffer_ is always built with the element size, but buffer_ points at it only for a storable
// type.
LayerDataArray::LayerDataArray(PropertyTypeCode type)
    : type_(type), ownBuffer_(DataTypeSize(type)),
      buffer_(IsLayerValueType(type) ? &ownBuffer_ : nullptr), accessStride_(DataTypeSize(type))
{
}

// A buffer other than ownBuffer_ is owned and deleted here, and converted copies still handed out
// are freed.
LayerDataArray::~LayerDataArray()
{
    if (buffer_ != &ownBuffer_)
        KitDelete(buffer_);
    for (const ConvertedCopy& copy : convertedCopies_)
        KitFree(copy.values);
}

// Takes ownership of the new buffer; ownBuffer_ is a member and is only emptied, while an adopted
// buffer is deleted. A null buffer leaves the array without data.
void LayerDataArray::ReplaceBuffer(LayerElementBuffer* buffer)
{
    if (buffer_ == &ownBuffer_)
        ownBuffer_.Free();
    else
        KitDelete(buffer_);
    buffer_ = buffer;
}

// None matches any type; a mismatch is recorded as TypeMismatch.
bool LayerDataArray::TypeMatches(PropertyTypeCode type) const
{
    if (type != TypeCode::None && type != type_)
    {
        status_ = LayerArrayStatus::TypeMismatch;
        return false;
    }
    return true;
}

void LayerDataArray::BeforeAccess() const
{
    if (buffer_)
        buffer_->BeforeAccess();
}

void LayerDataArray::AfterWrite() const
{
    if (buffer_)
        buffer_->AfterWrite();
}

void* LayerDataArray::OwnValues() const
{
    return buffer_ ? buffer_->Data() : nullptr;
}

// --- Count and size ---

int32_t LayerDataArray::Count() const
{
    // Returns -1 while a write lock or write-only access is open; ReadRefused is preset so the
    // first early return carries it.
    if (!buffer_)
    {
        status_ = LayerArrayStatus::NoData;
        return 0;
    }
    status_ = LayerArrayStatus::ReadRefused;
    if (writeLocked_)
        return -1;
    if (openAccess_ & kWriteOnlyAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return -1;
    }
    BeforeAccess();
    status_ = LayerArrayStatus::Success;
    return buffer_->Count();
}

// Refused while readers hold the array or a read access is open; on success the array is
// write-locked until EndWriteFrame.
bool LayerDataArray::BeginWriteFrame()
{
    if (!buffer_)
    {
        status_ = LayerArrayStatus::NoData;
        return false;
    }
    status_ = LayerArrayStatus::WriteRefused;
    if (readers_ > 0)
        return false;
    if (openAccess_ & kReadAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return false;
    }
    BeforeAccess();
    writeLocked_ = true;
    status_ = LayerArrayStatus::Success;
    return true;
}

// While a raw access is open the write lock stays in place and the call reports Refused;
// OutOfMemory is kept when the work failed. True only when the Success set by BeginWriteFrame
// survives.
bool LayerDataArray::EndWriteFrame(bool workDone)
{
    if (!workDone)
        status_ = LayerArrayStatus::OutOfMemory;
    if (openAccess_ == kNoAccess)
    {
        AfterWrite();
        writeLocked_ = false;
    }
    else if (workDone)
    {
        status_ = LayerArrayStatus::Refused;
    }
    return status_ == LayerArrayStatus::Success;
}

// A count beyond INT32_MAX is refused before any lock is taken; a failed resize closes the frame
// with OutOfMemory.
bool LayerDataArray::BeginSizedWrite(size_t count)
{
    if (count > size_t(INT32_MAX))
    {
        status_ = LayerArrayStatus::OutOfMemory;
        return false;
    }
    if (!BeginWriteFrame())
        return false;
    if (buffer_->ResizeForOverwrite(int32_t(count)))
        return true;
    EndWriteFrame(false);
    return false;
}

// A negative count is treated as 0; growth appends zeroed values and a smaller count truncates.
bool LayerDataArray::ChangeCount(int32_t n)
{
    if (!BeginWriteFrame())
        return false;
    if (n < 0)
        n = 0;
    bool done = true;
    if (n > buffer_->Count())
        done = buffer_->AppendZeroed(n - buffer_->Count());
    else
        buffer_->Truncate(n);
    return EndWriteFrame(done);
}

bool LayerDataArray::DropAll()
{
    if (!BeginWriteFrame())
        return false;
    buffer_->Free();
    return EndWriteFrame(true);
}

bool LayerDataArray::ResizeExact(int32_t n)
{
    if (!BeginWriteFrame())
        return false;
    return EndWriteFrame(buffer_->ResizeExact(n));
}

// Swaps the contents, so the caller's buffer receives the old values; element sizes must match.
bool LayerDataArray::AdoptValues(LayerElementBuffer& values)
{
    if (buffer_ && values.ElementSize() != buffer_->ElementSize())
    {
        status_ = LayerArrayStatus::TypeMismatch;
        return false;
    }
    if (!BeginWriteFrame())
        return false;
    buffer_->SwapValues(values);
    return EndWriteFrame(true);
}

// A non-positive n is a no-op that returns true and leaves the status unchanged.
bool LayerDataArray::Grow(int32_t n)
{
    if (n <= 0)
        return true;
    if (!BeginWriteFrame())
        return false;
    return EndWriteFrame(buffer_->AppendZeroed(n));
}

// --- Single values ---

bool LayerDataArray::LockElementWrite(int32_t index, bool atEnd, const void* pointer,
                                      PropertyTypeCode type)
{
    // An index equal to the count is accepted only for an insert at the end. WriteRefused is
    // preset so a refusal by LockWrite because of readers carries it.
    if (!buffer_ || !pointer || index < 0 || index > buffer_->Count() ||
        (index == buffer_->Count() && !atEnd))
    {
        status_ = LayerArrayStatus::NoData;
        return false;
    }
    if (!TypeMatches(type))
        return false;
    status_ = LayerArrayStatus::WriteRefused;
    return LockWrite();
}

int32_t LayerDataArray::InsertValueAt(int32_t index, const void* value, PropertyTypeCode type)
{
    if (!LockElementWrite(index, true, value, type))
        return -1;
    status_ = LayerArrayStatus::Success;
    // The value may lie in this block, which the insert can move.
    ValueScratch scratch;
    std::memcpy(scratch.bytes, value, size_t(ElementSize()));
    const int32_t position = buffer_->InsertAt(index, scratch.bytes);
    // A negative position means the insert could not get memory; the write lock is still released
    // below.
    if (position < 0)
        status_ = LayerArrayStatus::OutOfMemory;
    UnlockWrite();
    return position;
}

int32_t LayerDataArray::Append(const void* value, PropertyTypeCode type)
{
    if (!buffer_)
    {
        status_ = LayerArrayStatus::NoData;
        return -1;
    }
    return InsertValueAt(buffer_->Count(), value, type);
}

bool LayerDataArray::OverwriteAt(int32_t index, const void* value, PropertyTypeCode type)
{
    if (!LockElementWrite(index, false, value, type))
        return false;
    // memmove because the value may lie inside the element being overwritten.
    std::memmove(buffer_->At(index), value, size_t(ElementSize()));
    UnlockWrite();
    status_ = LayerArrayStatus::Success;
    return true;
}

bool LayerDataArray::OverwriteLast(const void* value, PropertyTypeCode type)
{
    // On an empty array the index is -1, which LockElementWrite rejects with NoData.
    return OverwriteAt(buffer_ ? buffer_->Count() - 1 : -1, value, type);
}

// The value is copied out before the element is removed, since removal shifts the later values.
bool LayerDataArray::TakeAt(int32_t index, void* destination, PropertyTypeCode type)
{
    if (!LockElementWrite(index, false, destination, type))
        return false;
    std::memmove(destination, buffer_->At(index), size_t(ElementSize()));
    buffer_->RemoveAt(index);
    UnlockWrite();
    status_ = LayerArrayStatus::Success;
    return true;
}

bool LayerDataArray::TakeLast(void* destination, PropertyTypeCode type)
{
    return TakeAt(buffer_ ? buffer_->Count() - 1 : -1, destination, type);
}

// Finds the first element whose bytes match and removes it, dropping the removed value into
// scratch; when nothing matches, the status left by IndexOf stands.
bool LayerDataArray::RemoveValue(const void* value, PropertyTypeCode type)
{
    if (!buffer_ || !value)
    {
        status_ = LayerArrayStatus::NoData;
        return false;
    }
    if (!TypeMatches(type))
        return false;
    const int32_t index = IndexOf(value);
    if (index < 0)
        return false;
    ValueScratch removed;
    return TakeAt(index, removed.bytes, type);
}

bool LayerDataArray::CopyAt(int32_t index, void* destination, PropertyTypeCode type) const
{
    if (!buffer_ || !destination)
    {
        status_ = LayerArrayStatus::NoData;
        return false;
    }
    // The size comes from the requested type, or from the element for None, so a failed copy
    // zeroes exactly the bytes the caller expects.
    const int32_t size = type == TypeCode::None ? ElementSize() : DataTypeSize(type);
    if (!TypeMatches(type) || index < 0 || index >= buffer_->Count())
    {
        if (status_ != LayerArrayStatus::TypeMismatch)
            status_ = LayerArrayStatus::NoData;
        std::memset(destination, 0, size_t(size));
        return false;
    }
    status_ = LayerArrayStatus::ReadRefused;
    if (LockRead() == 0)
        return false;
    status_ = LayerArrayStatus::Success;
    std::memcpy(destination, buffer_->At(index), size_t(size));
    UnlockRead();
    return status_ == LayerArrayStatus::Success;
}

bool LayerDataArray::CopyFirst(void* destination, PropertyTypeCode type) const
{
    return CopyAt(0, destination, type);
}

bool LayerDataArray::CopyLast(void* destination, PropertyTypeCode type) const
{
    return CopyAt(buffer_ ? buffer_->Count() - 1 : -1, destination, type);
}

// --- Searches ---

int32_t LayerDataArray::IndexOfAfter(int32_t start, const void* value) const
{
    // A start of -1 searches from element 0.
    if (!buffer_ || !value || start < -1 || start >= buffer_->Count())
    {
        status_ = LayerArrayStatus::NoData;
        return -1;
    }
    return Search(start + 1, 1, value);
}

// A start of 0 gives Search a first index of -1, so nothing is found.
int32_t LayerDataArray::IndexOfBefore(int32_t start, const void* value) const
{
    if (!buffer_ || !value || start < 0 || start >= buffer_->Count())
    {
        status_ = LayerArrayStatus::NoData;
        return -1;
    }
    return Search(start - 1, -1, value);
}

// Compares raw bytes, so +0.0 and -0.0 differ. Only a match sets Success; a miss returns -1 with
// ReadRefused.
int32_t LayerDataArray::Search(int32_t first, int32_t step, const void* value) const
{
    status_ = LayerArrayStatus::ReadRefused;
    if (writeLocked_)
        return -1;
    if (openAccess_ & kWriteOnlyAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return -1;
    }
    LockRead();
    int32_t found = -1;
    const size_t size = size_t(ElementSize());
    for (int32_t i = first; i >= 0 && i < buffer_->Count(); i += step)
    {
        if (std::memcmp(buffer_->At(i), value, size) == 0)
        {
            found = i;
            status_ = LayerArrayStatus::Success;
            break;
        }
    }
    UnlockRead();
    return found;
}

// Compares counts and raw bytes without locks or status changes; an array without a buffer counts
// as empty.
bool LayerDataArray::Equals(const LayerDataArray& other) const
{
    const int32_t count = buffer_ ? buffer_->Count() : 0;
    const int32_t otherCount = other.buffer_ ? other.buffer_->Count() : 0;
    if (count != otherCount)
        return false;
    if (count == 0)
        return true;
    return ElementSize() == other.ElementSize() &&
           std::memcmp(buffer_->Data(), other.buffer_->Data(),
                       size_t(count) * size_t(ElementSize())) == 0;
}

// --- Pointers into the block ---

void* LayerDataArray::ElementPointer(int32_t index, PropertyTypeCode type)
{
    // A write frame is opened and closed just to fetch the address, so BeforeAccess and AfterWrite
    // run as for a write. An index out of range yields null with NoData.
    if (!buffer_ || !TypeMatches(type) || readers_ > 0)
        return nullptr;
    if (openAccess_ & kReadAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return nullptr;
    }
    BeforeAccess();
    writeLocked_ = true;
    void* element = nullptr;
    if (index >= 0 && index < buffer_->Count())
    {
        element = buffer_->At(index);
        status_ = LayerArrayStatus::Success;
    }
    else
    {
        status_ = LayerArrayStatus::NoData;
    }
    if (openAccess_ == kNoAccess)
    {
        AfterWrite();
        writeLocked_ = false;
    }
    else
    {
        status_ = LayerArrayStatus::Refused;
    }
    return element;
}

// Takes no lock itself and only answers inside an already open write lock, for example between
// LockWrite and UnlockWrite.
void* LayerDataArray::ElementPointerInWrite(int32_t index, PropertyTypeCode type)
{
    if (!buffer_)
    {
        status_ = LayerArrayStatus::NoData;
        return nullptr;
    }
    if (!TypeMatches(type))
        return nullptr;
    status_ = LayerArrayStatus::WriteRefused;
    if (!writeLocked_)
        return nullptr;
    if (index < 0 || index >= buffer_->Count())
    {
        status_ = LayerArrayStatus::NoData;
        return nullptr;
    }
    status_ = LayerArrayStatus::Success;
    return buffer_->At(index);
}

// Marks the array so IsLocked reports it as locked.
void* LayerDataArray::RawData()
{
    rawHandedOut_ = true;
    return OwnValues();
}

bool LayerDataArray::IsLocked() const
{
    return rawHandedOut_ || writeLocked_ || readers_ > 0 || openAccess_ != kNoAccess;
}

// --- Locks ---

int32_t LayerDataArray::LockRead() const
{
    // Returns the new reader count, or 0 when refused, including when the count is already at
    // INT32_MAX.
    if (writeLocked_)
        return 0;
    if (openAccess_ & kWriteOnlyAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return 0;
    }
    if (readers_ == INT32_MAX)
        return 0;
    BeforeAccess();
    return ++readers_;
}

// Returns the remaining reader count, or -1 when there is nothing to release.
int32_t LayerDataArray::UnlockRead() const
{
    if (writeLocked_)
        return -1;
    if (openAccess_ & kWriteOnlyAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return -1;
    }
    return readers_ > 0 ? --readers_ : -1;
}

bool LayerDataArray::LockWrite()
{
    // An open reading raw access is named as such, ahead of the readers it counts among.
    if (openAccess_ & kReadAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return false;
    }
    // No status is set here; callers preset WriteRefused.
    if (readers_ > 0)
        return false;
    BeforeAccess();
    writeLocked_ = true;
    return true;
}

// While a raw access is open the write lock stays; ReleaseData ends it.
void LayerDataArray::UnlockWrite()
{
    if (openAccess_ != kNoAccess)
    {
        status_ = LayerArrayStatus::Refused;
        return;
    }
    AfterWrite();
    writeLocked_ = false;
}

// The old values are zeroed, since write-only access is not meant to read them.
bool LayerDataArray::LockWriteDiscard()
{
    if (!LockWrite())
        return false;
    if (buffer_)
        buffer_->ZeroValues();
    return true;
}

// Takes the lock the mode needs, records the mode until ReleaseData, and returns either the
// array's own block or a converted copy. A Double4 array locked for read in Double2, for example,
// hands out a copy. kNoAccess takes no lock.
void* LayerDataArray::LockData(LayerAccessMode mode, PropertyTypeCode type)
{
    switch (mode)
    {
    case kReadAccess:
        if (writeLocked_)
        {
            status_ = LayerArrayStatus::AccessConflict;
            return nullptr;
        }
        if (LockRead() == 0)
            return nullptr;
        break;
    case kReadWriteAccess:
        if (!LockWrite())
            return nullptr;
        break;
    case kWriteOnlyAccess:
        if (readers_ > 0)
        {
            status_ = LayerArrayStatus::AccessConflict;
            return nullptr;
        }
        if (!LockWriteDiscard())
            return nullptr;
        break;
    case kNoAccess:
        break;
    default:
        status_ = LayerArrayStatus::NoData;
        return nullptr;
    }
    openAccess_ = mode;

    // The same type, or None on a Reference array, gets the stored block itself.
    void* values = type == type_ || (type_ == TypeCode::Reference && type == TypeCode::None)
                       ? OwnValues()
                       : MakeConvertedCopy(type);
    if (values)
        return values;

    // No values could be handed out, so the lock just taken is undone: a reader is dropped for
    // read access, and the write lock is ended for a mode with the write-only bit.
    openAccess_ = kNoAccess;
    if (mode == kReadAccess && !writeLocked_ && readers_ > 0)
        --readers_;
    else if (mode & kWriteOnlyAccess)
    {
        AfterWrite();
        writeLocked_ = false;
    }
    return nullptr;
}

// Builds a zero-filled block of count values in the requested type, converting each stored value;
// an empty array, an overflowing size or any failed conversion gives null. The copy is recorded so
// ReleaseData and the destructor can free it, and accessStride_ switches to the copy's element
// size.
void* LayerDataArray::MakeConvertedCopy(PropertyTypeCode type)
{
    if (!buffer_ || !IsLayerValueType(type))
        return nullptr;
    const int32_t count = buffer_->Count();
    const size_t size = size_t(DataTypeSize(type));
    size_t bytes;
    if (count == 0 || !KitSizeMul(size_t(count), size, &bytes))
        return nullptr;
    uint8_t* values = static_cast<uint8_t*>(KitCalloc(size_t(count), size));
    if (!values)
    {
        status_ = LayerArrayStatus::OutOfMemory;
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (!ConvertValue(values + size_t(i) * size, type, buffer_->At(i), type_))
        {
            KitFree(values);
            return nullptr;
        }
    }
    if (convertedCopies_.Append({values, type, count}) < 0)
    {
        KitFree(values);
        status_ = LayerArrayStatus::OutOfMemory;
        return nullptr;
    }
    accessStride_ = int32_t(size);
    return values;
}

// Ends write-only access first, or drops a reader and clears the read bit at the last one. Then
// the pointer must be a recorded copy or the own block; anything else sets ForeignPointer and
// leaves the pointer untouched. A copy is written back only when write access ended in this call.
void LayerDataArray::ReleaseData(void*& pointer, PropertyTypeCode)
{
    bool endedWrite = false;
    if (openAccess_ & kWriteOnlyAccess)
    {
        openAccess_ = kNoAccess;
        AfterWrite();
        writeLocked_ = false;
        endedWrite = true;
    }
    else if ((openAccess_ & kReadAccess) && !writeLocked_)
    {
        if (readers_ > 0)
            --readers_;
        if (readers_ == 0)
            openAccess_ &= ~kReadAccess;
    }
    if (!pointer)
        return;

    int32_t copyIndex = -1;
    for (int32_t i = 0; i < convertedCopies_.Count(); ++i)
    {
        if (convertedCopies_[i].values == pointer)
        {
            copyIndex = i;
            break;
        }
    }
    if (copyIndex < 0 && pointer != OwnValues())
    {
        status_ = LayerArrayStatus::ForeignPointer;
        return;
    }
    if (copyIndex >= 0)
    {
        const ConvertedCopy copy = convertedCopies_.TakeAt(copyIndex);
        if (endedWrite)
            WriteBackCopy(copy);
        KitFree(copy.values);
    }
    pointer = nullptr;
    accessStride_ = ElementSize();
}

// Every stored value is zeroed before the copy is converted back; conversion stops at the first
// failure with ConversionFailed, leaving the remaining values zero.
void LayerDataArray::WriteBackCopy(const ConvertedCopy& copy)
{
    if (!buffer_)
        return;
    const int32_t count = buffer_->Count();
    if (!LockWriteDiscard())
        return;
    // The count may have changed while the copy was out: only the values the copy holds come
    // back, the rest stay zero.
    const int32_t available = count < copy.count ? count : copy.count;
    const size_t size = size_t(DataTypeSize(copy.type));
    status_ = LayerArrayStatus::Success;
    for (int32_t i = 0; i < available; ++i)
    {
        const uint8_t* value = static_cast<const uint8_t*>(copy.values) + size_t(i) * size;
        if (!ConvertValue(buffer_->At(i), type_, value, copy.type))
        {
            status_ = LayerArrayStatus::ConversionFailed;
            break;
        }
    }
    UnlockWrite();
}

// --- Typed accessors ---

Vec4d LayerDataArray::GetVectorAt(int32_t index) const
{
    Vec4d value;
    CopyAt(index, &value, TypeCode::Double4);
    return value;
}

Color4d LayerDataArray::GetColorAt(int32_t index) const
{
    // CopyAt zeroes the destination on a bad index or type, so this white default is returned only
    // when the read lock is refused.
    Color4d value(1.0, 1.0, 1.0, 1.0);
    CopyAt(index, &value, TypeCode::Double4);
    return value;
}

Vec2d LayerDataArray::GetVector2At(int32_t index) const
{
    Vec2d value;
    CopyAt(index, &value, TypeCode::Double2);
    return value;
}

Vec2d* LayerDataArray::LockDouble2(LayerAccessMode mode)
{
    return static_cast<Vec2d*>(LockData(mode, TypeCode::Double2));
}

Vec4d* LayerDataArray::LockDouble4(LayerAccessMode mode)
{
    return static_cast<Vec4d*>(LockData(mode, TypeCode::Double4));
}

// The source's Count is -1 while it is locked, which refuses the copy. With differing types the
// array is resized to the source's count with zeroed values and reports TypeMismatch, so a Double4
// source into a Double2 array gives that many zeros and false.
bool LayerDataArray::AssignFrom(const LayerDataArray& other, PropertyTypeCode type)
{
    if (&other == this)
        return true;
    const int32_t count = other.Count();
    if (count < 0)
    {
        status_ = LayerArrayStatus::ReadRefused;
        return false;
    }
    if (!BeginWriteFrame())
        return false;
    const bool sameType = type_ == type && other.type_ == type;
    const bool done = sameType ? buffer_->ResizeForOverwrite(count) : buffer_->ResizeExact(count);
    if (done && sameType && count > 0)
        std::memcpy(buffer_->Data(), other.buffer_->Data(), size_t(count) * size_t(ElementSize()));
    else if (done)
        buffer_->ZeroValues();
    const bool ended = EndWriteFrame(done);
    if (ended && !sameType)
    {
        status_ = LayerArrayStatus::TypeMismatch;
        return false;
    }
    return ended;
}

} // namespace kit
