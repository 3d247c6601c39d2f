// The byte form of layer data on a content stream: 32-bit little-endian integers and raw value
// bytes. Every helper is false as soon as the stream moves fewer bytes than asked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

class CallerStream;
class KitString;
class LayerDataArray;

bool WriteStreamBytes(CallerStream& stream, const void* bytes, size_t size);
bool ReadStreamBytes(CallerStream& stream, void* bytes, size_t size);
bool WriteStreamInt(CallerStream& stream, int32_t value);
bool ReadStreamInt(CallerStream& stream, int32_t& value);

// A text: its length, then its bytes without terminator. Reading a length of 0 or less leaves
// the text as it was; the bytes are read as they arrive, like array values.
bool WriteStreamText(CallerStream& stream, const KitString& text);
bool ReadStreamText(CallerStream& stream, KitString& text);

// An array record: the count, then the values as raw bytes, written under raw access (so a
// buffer's after-write hook runs). Reading makes the array exactly the values read; it grows
// the array only as the bytes arrive, so a count that lies claims no memory the stream does
// not back.
bool WriteArrayRecord(CallerStream& stream, LayerDataArray& array);
bool ReadArrayRecord(CallerStream& stream, LayerDataArray& array);

} // namespace kit
