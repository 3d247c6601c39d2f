/*
 * Encodes values into the bytes a Serializer subclass accepts through Write. Fixed-width numbers
 * all go through WriteLE32 or WriteLE64, so the byte order is little-endian on any host, and
 * floats are copied bit for bit. Containers write a VLE count followed by their elements.
 * WriteVariantData picks the encoder by variant type, and WriteVariant puts a type byte in front.
 * Writers chained with && stop at the first failed field; counted loops using &= keep writing
 * after a failure but still report false.
 */
#include "engine/Serializer.h"

#include <cstdint>
#include <cstring>

namespace Urho3D
{

namespace
{

bool WriteLE32(Serializer& dest, std::uint32_t value)
{
    // Low byte first: 0x12345678 becomes 78 56 34 12.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return dest.Write(bytes, 4) == 4;
}

bool WriteLE64(Serializer& dest, std::uint64_t value)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return dest.Write(bytes, 8) == 8;
}

} // namespace

bool Serializer::WriteInt(int value)
{
    // The cast keeps the two's-complement bits, so -1 becomes FF FF FF FF.
    return WriteLE32(*this, static_cast<std::uint32_t>(value));
}

bool Serializer::WriteUInt(unsigned value)
{
    return WriteLE32(*this, value);
}

bool Serializer::WriteUByte(unsigned char value)
{
    return Write(&value, 1) == 1;
}

bool Serializer::WriteBool(bool value)
{
    return WriteUByte(value ? 1 : 0);
}

bool Serializer::WriteFloat(float value)
{
    std::uint32_t bits;
    // memcpy takes the float's bit pattern without converting it; 1.0f has the bits 0x3F800000 and
    // is written as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    return WriteLE32(*this, bits);
}

bool Serializer::WriteDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return WriteLE64(*this, bits);
}

bool Serializer::WriteInt64(long long value)
{
    return WriteLE64(*this, static_cast<std::uint64_t>(value));
}

bool Serializer::WriteString(const String& value)
{
    // An embedded NUL ends the string, as the engine's C-string write does.
    const std::size_t length = std::strlen(value.c_str());
    // The written length includes the terminator, so an empty string is a single zero byte.
    return Write(value.c_str(), length + 1) == length + 1;
}

bool Serializer::WriteFileID(const String& value)
{
    // Ids shorter than four characters are padded with spaces and longer ones are cut to four, so
    // "AB" is written as "AB  ".
    char id[4] = {' ', ' ', ' ', ' '};
    std::memcpy(id, value.data(), value.size() < 4 ? value.size() : 4);
    return Write(id, 4) == 4;
}

bool Serializer::WriteStringHash(StringHash value)
{
    // Only the 32-bit hash is written, never the name it came from.
    return WriteUInt(value.Value());
}

bool Serializer::WriteVLE(unsigned value)
{
    unsigned char bytes[4];
    std::size_t count;
    // Each byte holds 7 bits, with the high bit set when another byte follows. For example, 300
    // (0x12C) takes the two-byte branch: byte 0 is 0x2C|0x80 = 0xAC and byte 1 is 300>>7 = 2,
    // giving AC 02.
    if (value < 0x80)
    {
        bytes[0] = static_cast<unsigned char>(value);
        count = 1;
    }
    else if (value < 0x4000)
    {
        bytes[0] = static_cast<unsigned char>(value | 0x80);
        bytes[1] = static_cast<unsigned char>(value >> 7);
        count = 2;
    }
    else if (value < 0x200000)
    {
        bytes[0] = static_cast<unsigned char>(value | 0x80);
        bytes[1] = static_cast<unsigned char>((value >> 7) | 0x80);
        bytes[2] = static_cast<unsigned char>(value >> 14);
        count = 3;
    }
    else
    {
        // The fourth byte carries no continuation flag, so a count always ends within four bytes.
        bytes[0] = static_cast<unsigned char>(value | 0x80);
        bytes[1] = static_cast<unsigned char>((value >> 7) | 0x80);
        bytes[2] = static_cast<unsigned char>((value >> 14) | 0x80);
        bytes[3] = static_cast<unsigned char>(value >> 21);
        count = 4;
    }
    return Write(bytes, count) == count;
}

bool Serializer::WriteBuffer(const Buffer& value)
{
    // The size comes first as a VLE; an empty buffer is the single byte 0, and Write is not called
    // for its data.
    bool ok = WriteVLE(static_cast<unsigned>(value.size()));
    if (!value.empty())
        ok &= Write(value.data(), value.size()) == value.size();
    return ok;
}

bool Serializer::WriteVector2(const Vector2& value)
{
    return WriteFloat(value.x_) && WriteFloat(value.y_);
}

bool Serializer::WriteVector3(const Vector3& value)
{
    return WriteFloat(value.x_) && WriteFloat(value.y_) && WriteFloat(value.z_);
}

bool Serializer::WriteVector4(const Vector4& value)
{
    return WriteFloat(value.x_) && WriteFloat(value.y_) && WriteFloat(value.z_) &&
           WriteFloat(value.w_);
}

bool Serializer::WriteIntVector2(const IntVector2& value)
{
    return WriteInt(value.x_) && WriteInt(value.y_);
}

bool Serializer::WriteQuaternion(const Quaternion& value)
{
    // Quaternions are written w first, unlike Vector4, which is written x first.
    return WriteFloat(value.w_) && WriteFloat(value.x_) && WriteFloat(value.y_) &&
           WriteFloat(value.z_);
}

bool Serializer::WriteColor(const Color& value)
{
    return WriteFloat(value.r_) && WriteFloat(value.g_) && WriteFloat(value.b_) &&
           WriteFloat(value.a_);
}

bool Serializer::WriteBoundingBox(const BoundingBox& value)
{
    return WriteVector3(value.min_) && WriteVector3(value.max_);
}

bool Serializer::WriteResourceRef(const ResourceRef& value)
{
    return WriteStringHash(value.type_) && WriteString(value.name_);
}

bool Serializer::WriteResourceRefList(const ResourceRefList& value)
{
    // The type hash and the name count are written first, then each name NUL-terminated.
    bool ok = WriteStringHash(value.type_) && WriteVLE(static_cast<unsigned>(value.names_.size()));
    for (const String& name : value.names_)
        ok &= WriteString(name);
    return ok;
}

bool Serializer::WriteStringVector(const StringVector& value)
{
    bool ok = WriteVLE(static_cast<unsigned>(value.size()));
    for (const String& text : value)
        ok &= WriteString(text);
    return ok;
}

bool Serializer::WriteVariantVector(const VariantVector& value)
{
    bool ok = WriteVLE(static_cast<unsigned>(value.size()));
    for (const Variant& element : value)
        ok &= WriteVariant(element);
    return ok;
}

bool Serializer::WriteVariantMap(const VariantMap& value)
{
    bool ok = WriteVLE(static_cast<unsigned>(value.size()));
    // Entries follow the map's iteration order; keys are written as hashes only.
    for (const auto& [key, element] : value)
    {
        ok &= WriteStringHash(key);
        ok &= WriteVariant(element);
    }
    return ok;
}

bool Serializer::WriteVariant(const Variant& value)
{
    // The type code takes a single byte in front of the value.
    return WriteUByte(value.GetType()) && WriteVariantData(value);
}

bool Serializer::WriteVariantData(const Variant& value)
{
    switch (value.GetType())
    {
    // An empty variant writes nothing and counts as success.
    case VAR_NONE:
        return true;
    case VAR_INT:
        return WriteInt(value.GetInt());
    case VAR_BOOL:
        return WriteBool(value.GetBool());
    case VAR_FLOAT:
        return WriteFloat(value.GetFloat());
    case VAR_VECTOR2:
        return WriteVector2(value.GetVector2());
    case VAR_VECTOR3:
        return WriteVector3(value.GetVector3());
    case VAR_VECTOR4:
        return WriteVector4(value.GetVector4());
    case VAR_QUATERNION:
        return WriteQuaternion(value.GetQuaternion());
    case VAR_COLOR:
        return WriteColor(value.GetColor());
    case VAR_STRING:
        return WriteString(value.GetString());
    case VAR_BUFFER:
        return WriteBuffer(value.GetBuffer());
    case VAR_RESOURCEREF:
        return WriteResourceRef(value.GetResourceRef());
    case VAR_RESOURCEREFLIST:
        return WriteResourceRefList(value.GetResourceRefList());
    case VAR_VARIANTVECTOR:
        return WriteVariantVector(value.GetVariantVector());
    case VAR_VARIANTMAP:
        return WriteVariantMap(value.GetVariantMap());
    case VAR_INTVECTOR2:
        return WriteIntVector2(value.GetIntVector2());
    case VAR_DOUBLE:
        return WriteDouble(value.GetDouble());
    case VAR_STRINGVECTOR:
        return WriteStringVector(value.GetStringVector());
    case VAR_INT64:
        return WriteInt64(value.GetInt64());
    // A type with no case here writes nothing and reports failure.
    default:
        return false;
    }
}

} // namespace Urho3D
