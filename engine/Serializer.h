#pragma once
// Destination of the engine's binary writing. Subclasses supply Write(); the typed writers
// encode little-endian integers and floats, NUL-terminated strings, 4-byte file ids and
// variable-length counts (VLE: 7 bits a byte, low group first, at most 4 bytes). Every
// writer returns false when the destination took fewer bytes than asked.

#include "engine/Containers.h"
#include "engine/Variant.h"

#include <cstddef>

namespace Urho3D
{

class Serializer
{
public:
    virtual ~Serializer() = default;
    // Writes size bytes; returns how many were written.
    virtual std::size_t Write(const void* data, std::size_t size) = 0;

    bool WriteInt(int value);
    bool WriteUInt(unsigned value);
    bool WriteUByte(unsigned char value);
    bool WriteBool(bool value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool WriteInt64(long long value);
    bool WriteString(const String& value);
    bool WriteFileID(const String& value);
    bool WriteStringHash(StringHash value);
    bool WriteVLE(unsigned value);
    bool WriteBuffer(const Buffer& value);
    bool WriteVector2(const Vector2& value);
    bool WriteVector3(const Vector3& value);
    bool WriteVector4(const Vector4& value);
    bool WriteIntVector2(const IntVector2& value);
    bool WriteQuaternion(const Quaternion& value);
    bool WriteColor(const Color& value);
    bool WriteBoundingBox(const BoundingBox& value);
    bool WriteResourceRef(const ResourceRef& value);
    bool WriteResourceRefList(const ResourceRefList& value);
    bool WriteStringVector(const StringVector& value);
    bool WriteVariantVector(const VariantVector& value);
    bool WriteVariantMap(const VariantMap& value);
    // The type code, then the value.
    bool WriteVariant(const Variant& value);
    // The value alone, as scene attributes store it (the reader knows the type).
    bool WriteVariantData(const Variant& value);
};

} // namespace Urho3D
