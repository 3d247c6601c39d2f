// The typed value store behind every layer element: a direct array of values or an index
// array of int32. The type is a PropertyTypeCode fixed at construction (9 bool, 10 int32,
// 11 float, 12 double, 13 Vec2d, 15 Vec4d or Color4d, 20 object pointer, or another code whose
// values are plain bytes). Values live in one LayerElementBuffer.
//
// Every operation leaves its outcome in Status() and reports failure by its result (-1, null,
// false). A small single-thread lock state (readers, a write flag, an open raw access) refuses
// operations that would move or rewrite the block while a pointer or a converted copy is out.
// Operations taking a type code check it against the array's type when it is not 0.
//
// Filling from a file (the bulk path; one call per array, no per-value checks):
//   - AssignValues copies (or converts between bool, int32, float and double) a decoded file
//     array into this one, sized exactly;
//   - AssignDoubleTuples spreads packed tuples of doubles into double-based elements (three
//     doubles per Vec4d leave w at 0); AssignColors does the same for RGBA colours, clamped;
//   - or ResizeExact once, then LockData (own type, kReadWrite) for the block, written in place,
//     and ReleaseData.
// Appending value by value (Append) grows the room by doubling; OverwriteAt checks its index
// and the locks on every call and is meant for single values.
#pragma once

#include "foundation/Color4d.h"
#include "foundation/KitArray.h"
#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"
#include "geometry/LayerElementBuffer.h"
#include "objects/PropertyTypeCode.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

enum class LayerArrayStatus : int32_t
{
    Success = 0,
    TypeMismatch = 1,
    ConversionFailed = 2,
    NoData = 3, // no buffer, a null argument or an index out of range
    AccessConflict = 4,
    WriteRefused = 5,
    ReadRefused = 6, // also: a search found nothing
    ForeignPointer = 7,
    Refused = 8, // conflicts with an open raw access
    OutOfMemory = 9,
};

// Raw access modes of LockData: bit 1 reads, bit 2 writes.
enum LayerAccessMode : int32_t
{
    kNoAccess = 0,
    kReadAccess = 1,
    kWriteOnlyAccess = 2, // the existing values are zeroed first
    kReadWriteAccess = 3,
};

class LayerDataArray
{
public:
    explicit LayerDataArray(PropertyTypeCode type);
    LayerDataArray(const LayerDataArray&) = delete;
    LayerDataArray& operator=(const LayerDataArray&) = delete;
    // Deletes the buffer and every converted copy still out.
    ~LayerDataArray();

    PropertyTypeCode DataType() const { return type_; }
    LayerArrayStatus Status() const { return status_; }
    int32_t ElementSize() const { return DataTypeSize(type_); }
    // Byte size of one element as the last LockData handed it out, else of the array's type.
    int32_t AccessStride() const { return accessStride_; }
    // The buffer that holds the values (null only for a type whose values are not plain bytes).
    LayerElementBuffer* Buffer() const { return buffer_; }
    // Drops the current buffer (deleted when it was given) and takes the given one.
    void ReplaceBuffer(LayerElementBuffer* buffer);

    // --- Count and size (the write-locking ones return true when they did their work) ---
    // -1 while write-locked or while a writing raw access is open.
    int32_t Count() const;
    // A larger count appends zeroed elements; a smaller one only lowers the count. n < 0 is 0.
    bool ChangeCount(int32_t n);
    bool DropAll();
    // Count n in room of exactly the blocks n needs; elements that join read as zero.
    bool ResizeExact(int32_t n);
    // Appends n zeroed elements; nothing for n <= 0.
    bool Grow(int32_t n);
    // Takes the values of a buffer filled apart (on another thread), as a fill of them leaves
    // the array; the buffer gets the old values. False, nothing changed, while locked or for
    // another element size.
    bool AdoptValues(LayerElementBuffer& values);

    // --- Single values (value and destination hold one element of the array's type) ---
    // The new element's index, or -1.
    int32_t Append(const void* value, PropertyTypeCode type);
    // 0 <= index <= count; later elements move up.
    int32_t InsertValueAt(int32_t index, const void* value, PropertyTypeCode type);
    bool OverwriteAt(int32_t index, const void* value, PropertyTypeCode type);
    bool OverwriteLast(const void* value, PropertyTypeCode type);
    // Copies the element out and removes it.
    bool TakeAt(int32_t index, void* destination, PropertyTypeCode type);
    bool TakeLast(void* destination, PropertyTypeCode type);
    // Removes the first element equal byte for byte to the value.
    bool RemoveValue(const void* value, PropertyTypeCode type);
    // Copies one element into a destination of the caller's type (0: the array's own type).
    // An index out of range or a type that differs zero-fills that type's size of the
    // destination and gives false; nothing beyond that size is ever written.
    bool CopyAt(int32_t index, void* destination, PropertyTypeCode type) const;
    bool CopyFirst(void* destination, PropertyTypeCode type) const;
    bool CopyLast(void* destination, PropertyTypeCode type) const;

    // --- Searches (byte-for-byte equality) ---
    // The first index above start (-1 <= start < count) holding the value, or -1.
    int32_t IndexOfAfter(int32_t start, const void* value) const;
    int32_t IndexOf(const void* value) const { return IndexOfAfter(-1, value); }
    // The highest index below start (0 <= start < count) holding the value, or -1.
    int32_t IndexOfBefore(int32_t start, const void* value) const;
    // Same count and same element bytes (two empty arrays are equal).
    bool Equals(const LayerDataArray& other) const;

    // --- Pointers into the block, valid until the next operation that may reallocate ---
    // The element's address for a caller that writes it at once; null out of range.
    void* ElementPointer(int32_t index, PropertyTypeCode type);
    // For a caller that holds the write lock; null otherwise.
    void* ElementPointerInWrite(int32_t index, PropertyTypeCode type);
    // The first element's address without any lock; marks the array locked for good.
    void* RawData();
    // True when a lock, a raw access or RawData is outstanding.
    bool IsLocked() const;

    // --- Locks ---
    // The new reader count, or 0 when refused.
    int32_t LockRead() const;
    // The remaining reader count, or -1.
    int32_t UnlockRead() const;
    // Write locks are not counted: one UnlockWrite ends every LockWrite.
    bool LockWrite();
    void UnlockWrite();
    void EndWrite() { UnlockWrite(); }
    // LockWrite, then every value is zeroed; the lock stays held.
    bool LockWriteDiscard();

    // Raw access: the block itself when the type is the array's (or 0 on a reference array),
    // else a converted copy of every value in that type; null when refused or empty. Give it
    // back with ReleaseData, which writes a copy back after a writing access.
    void* LockData(LayerAccessMode mode, PropertyTypeCode type);
    // Ends the open raw access and clears the pointer; a pointer that is neither the block nor
    // a copy sets ForeignPointer and stays.
    void ReleaseData(void*& pointer, PropertyTypeCode type);

    // --- Typed accessors ---
    Vec4d GetVectorAt(int32_t index) const;
    Vec4d GetDouble4At(int32_t index) const { return GetVectorAt(index); }
    // (1, 1, 1, 1) without a buffer; (0, 0, 0, 0) for an index out of range.
    Color4d GetColorAt(int32_t index) const;
    Vec2d GetVector2At(int32_t index) const;
    Vec2d GetDouble2At(int32_t index) const { return GetVector2At(index); }
    Vec2d* LockDouble2(LayerAccessMode mode);
    Vec4d* LockDouble4(LayerAccessMode mode);

    // Makes this array a copy of another whose type, like this one's, is the given one; any
    // other type leaves the other's count of zeros and reports TypeMismatch.
    bool AssignFrom(const LayerDataArray& other, PropertyTypeCode type);
    bool AssignBool(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Bool); }
    bool AssignInt(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Integer); }
    bool AssignFloat(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Float); }
    bool AssignDouble(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Double); }
    bool AssignDouble2(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Double2); }
    bool AssignDouble4(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Double4); }
    bool AssignColor(const LayerDataArray& other) { return AssignFrom(other, TypeCode::Double4); }
    bool AssignReference(const LayerDataArray& other)
    {
        return AssignFrom(other, TypeCode::Reference);
    }

    // --- Bulk fill (LayerArrayFill.cpp) ---
    // The array becomes exactly count values taken from a packed source array: the same type is
    // copied (bools normalised to 0 and 1); bool, int32, float and double convert among each
    // other (to integers by truncation toward zero, NaN as 0, saturating). Any other pair gives
    // TypeMismatch.
    bool AssignValues(const void* values, int32_t count, PropertyTypeCode sourceType);
    // For arrays of doubles (12, 13, 14, 15): valueCount / tupleSize elements, each taking
    // tupleSize doubles (1 to the element's width) with the remaining components 0; a partial
    // tuple at the end is ignored.
    bool AssignDoubleTuples(const double* values, size_t valueCount, int32_t tupleSize);
    // For an array of colours (15): valueCount / 4 RGBA colours, clamped as Color4d clamps.
    bool AssignColors(const double* values, size_t valueCount);
    // The same fills for a decoder that writes a file array straight into the block, so no
    // decoded copy is made: decode (void* place) writes the values and says whether it could.
    // FillValues: count values of the array's own type. FillDoubleTuples: as AssignDoubleTuples
    // for valueCount doubles that make whole tuples; they are decoded into the block's end and
    // spread in place. Counts below 1 or not whole tuples are refused (NoData) before decode
    // runs; a failed decode leaves the array empty (ConversionFailed).
    template <class Decode> bool FillValues(int32_t count, Decode&& decode)
    {
        void* place = BeginFill(count, 0);
        return place && EndFill(decode(place), 0);
    }
    template <class Decode>
    bool FillDoubleTuples(int32_t valueCount, int32_t tupleSize, Decode&& decode)
    {
        void* place = BeginFill(valueCount, tupleSize);
        return place && EndFill(decode(place), tupleSize);
    }

private:
    struct ConvertedCopy
    {
        void* values;
        PropertyTypeCode type;
        int32_t count;
    };

    // False, with TypeMismatch, for a non-zero type other than the array's.
    bool TypeMatches(PropertyTypeCode type) const;
    void BeforeAccess() const;
    void AfterWrite() const;
    // The frame of the write-locking resizes: checks and takes the write lock...
    bool BeginWriteFrame();
    // ...and gives it back; true when the work succeeded and nothing conflicted.
    bool EndWriteFrame(bool workDone);
    // A write frame over the block resized to count elements, ready to be overwritten whole;
    // false (OutOfMemory above INT32_MAX elements or when the block cannot grow), with the
    // frame closed, when refused.
    bool BeginSizedWrite(size_t count);
    // The checks and the write lock of a one-element write at index (up to the count itself
    // when atEnd, for an insertion) through the caller's value or destination; false, with
    // the status set, when refused. The caller unlocks.
    bool LockElementWrite(int32_t index, bool atEnd, const void* pointer, PropertyTypeCode type);
    // The frame of FillValues (tupleSize 0) and FillDoubleTuples: opens it and sizes the block,
    // giving where the decoder writes; null, with the frame closed, when refused.
    void* BeginFill(int32_t valueCount, int32_t tupleSize);
    // Spreads the decoded tuples, or empties the array, and closes the frame.
    bool EndFill(bool decoded, int32_t tupleSize);
    // Under a read lock, the first index from first on, stepping by step, whose element equals
    // the value byte for byte; -1 (ReadRefused) when none or when a write is in progress.
    int32_t Search(int32_t first, int32_t step, const void* value) const;
    // The first element's address; null without a block.
    void* OwnValues() const;
    // A new block of every value converted to the type; null when a conversion fails.
    void* MakeConvertedCopy(PropertyTypeCode type);
    void WriteBackCopy(const ConvertedCopy& copy);

    PropertyTypeCode type_;
    mutable LayerArrayStatus status_ = LayerArrayStatus::Success;
    mutable int32_t readers_ = 0;
    bool writeLocked_ = false;
    // The buffer of the array's values unless another was given: part of the array, so an
    // array costs one heap block less.
    LayerElementBuffer ownBuffer_;
    LayerElementBuffer* buffer_ = nullptr;
    int32_t accessStride_;
    int32_t openAccess_ = kNoAccess;
    bool rawHandedOut_ = false;
    KitArray<ConvertedCopy> convertedCopies_;
};

// Whether a layer array may hold values of the code: codes whose values are plain bytes.
bool IsLayerValueType(PropertyTypeCode type);

} // namespace kit
