// The values of one record, read by index. Binary values are read from their payload in the
// file's byte order; ASCII values are token texts, parsed under the "C" locale whatever the
// process locale is. Getters never fail loudly: an index out of range or a value of a type that
// does not fit gives the neutral result (0, "", null).
//
// The integer getters read the first 2, 4 or 8 bytes of whatever binary value stands at the
// index (a 4-byte read of an 'F' value gives its bit pattern); a value shorter than the read
// ('C', 'Z', 'Y') is widened from its own size. Float and double results whose magnitude is
// below 2^-125 (float) or 2^-1021 (double) read as 0.
//
// Texts, raw bytes and arrays that need a conversion live in the record's level: converted
// texts until the level is reset, raw bytes and arrays until the next such conversion on the
// same record. Callers copy what they keep.
#pragma once

#include "fileio/FieldArray.h"
#include "fileio/FieldRecord.h"

#include <cstdint>
#include <string_view>

namespace kit
{

class FieldScope;

class FieldValues
{
public:
    FieldValues(FieldScope& scope, FieldRecord& record) : scope_(scope), record_(record) {}

    int Count() const { return int(record_.valueCount); }

    // Binary: the type letter; ASCII: 'a' for an array token, else 'S'. 'S' out of range.
    char TypeAt(int index) const;
    // Binary: the byte of a 'C' value (0 for other letters); ASCII: the token's first character.
    char CharAt(int index) const;
    uint8_t ByteAt(int index) const;
    int16_t Int16At(int index) const;
    uint16_t UInt16At(int index) const;
    int32_t Int32At(int index) const;
    uint32_t UInt32At(int index) const;
    int64_t Int64At(int index) const;
    uint64_t UInt64At(int index) const;
    // Binary: 'F' as is, 'D' narrowed, 0 for other letters.
    float FloatAt(int index) const;
    // Binary: 'D' as is, 'F' widened, 0 for other letters.
    double DoubleAt(int index) const;

    // The text of a binary 'S' value ("" for other letters) or of an ASCII token, unescaped.
    // A binary text "name", NUL, byte 1, "class" reads as "class::name". The result ends with a
    // NUL and is never null.
    const char* StringAt(int index);
    // The same text, in place in the file's bytes when no conversion is needed.
    std::string_view StringViewAt(int index);
    // Binary: the bytes after a value's uint32 length ('R' and 'S' values); ASCII: the token
    // decoded from Base64. Null (length 0) when there are none.
    const uint8_t* BytesAt(int index, uint32_t* length);

    // The element count of an array value for elements of the kind, without decoding it; a
    // count that the stored bytes do not hold is Corrupt (BinaryArray::ProveSize), so callers
    // may size buffers by it. Binary values must carry an array letter (the letter of the kind
    // is not required here); ASCII values must be array tokens ("*" and the count) with a
    // nested block.
    ArrayStatus ArrayCountAt(int index, FieldArrayKind kind, int32_t* count) const;
    // The checked binary array behind a value, its size proven, for decoding later or on
    // another thread (it points into the file's bytes); NotArray for ASCII values.
    ArrayStatus BinaryArrayAt(int index, FieldArrayKind kind, BinaryArray* array) const;
    // Decodes an array into the caller's buffer of `count` elements (ArrayCountAt's count).
    ArrayStatus DecodeArrayAt(int index, FieldArrayKind kind, void* destination,
                              int32_t count) const;
    // Decodes an array into the record's conversion buffer. On failure the count is 0 and the
    // elements point to a shared empty element (never null).
    ArrayStatus ArrayAt(int index, FieldArrayKind kind, int32_t* count, const void** elements);

    // Replaces "&quot;", "&lf;" and "&cr;" by their characters; out needs length bytes.
    static size_t Unescape(const char* text, size_t length, char* out);

private:
    const FieldValue* ValueAt(int index) const;
    const char* TokenText(const FieldValue& value) const;
    const uint8_t* Payload(const FieldValue& value) const;
    // The binary array behind a value with its header checked, its size not yet proven.
    ArrayStatus CheckedBinaryArray(int index, FieldArrayKind kind, BinaryArray* array) const;
    // The text of StringViewAt; converted tells that it was built in the arena (with a NUL).
    std::string_view TextAt(int index, bool* converted);
    // The first `width` bytes of a binary payload as an unsigned number, or the value widened
    // from its own size when it is shorter.
    uint64_t BinaryBits(const FieldValue& value, unsigned width) const;
    // Fills an array from the record's nested block (one record whose values are the elements).
    ArrayStatus DecodeAsciiArray(FieldArrayKind kind, void* destination, int32_t count) const;

    FieldScope& scope_;
    FieldRecord& record_;
};

} // namespace kit
