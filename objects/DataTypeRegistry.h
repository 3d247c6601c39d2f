#pragma once

#include "objects/DataTypeRef.h"

#include <cstdint>

namespace kit
{

// The data types registered for the whole process: the 112 standard types, in registration
// order, and any type a reader registers for a file type name it does not know. The first
// object manager calls RegisterAll and the last one ReleaseAll; in between, DataTypeOf gives the
// standard types and FindByName finds any registered one. Unguarded: register and release on
// one thread while no other code uses data types.
enum class StandardDataType : int32_t
{
    Byte,
    UByte,
    Short,
    UShort,
    UInteger,
    LongLong,
    ULongLong,
    HalfFloat,
    Bool,
    Integer,
    Float,
    Number,
    Vector2,
    Vector,
    Vector4,
    Matrix,
    Enum,
    StringList,
    Time,
    TimeCode,
    Reference,
    KString,
    CharPtr,
    Action,
    Event,
    Compound,
    Blob,
    Distance,
    DateTime,
    Color,
    ColorAndAlpha,
    Object,
    ReferenceProperty,
    Real,
    Translation,
    Rotation,
    Scaling,
    Quaternion,
    LclTranslation,
    LclRotation,
    LclScaling,
    LclQuaternion,
    MatrixTransformation,
    MatrixTranslation,
    MatrixRotation,
    MatrixScaling,
    Emissive,
    EmissiveFactor,
    Ambient,
    AmbientFactor,
    Diffuse,
    DiffuseFactor,
    NormalMap,
    Bump,
    Transparent,
    TransparencyFactor,
    Specular,
    SpecularFactor,
    Shininess,
    Reflection,
    ReflectionFactor,
    Displacement,
    VectorDisplacement,
    UnknownFactor,
    UnknownTexture,
    Url,
    XRefUrl,
    LayerElementUndefined,
    LayerElementNormal,
    LayerElementBinormal,
    LayerElementTangent,
    LayerElementMaterial,
    LayerElementTexture,
    LayerElementPolygonGroup,
    LayerElementUV,
    LayerElementVertexColor,
    LayerElementSmoothing,
    LayerElementCrease,
    LayerElementHole,
    LayerElementUserData,
    LayerElementVisibility,
    Intensity,
    ConeAngle,
    Fog,
    Shape,
    FieldOfView,
    FieldOfViewX,
    FieldOfViewY,
    OpticalCenterX,
    OpticalCenterY,
    Roll,
    CameraIndex,
    TimeWarp,
    Visibility,
    VisibilityInheritance,
    TranslationUV,
    ScalingUV,
    TextureRotation,
    HSB,
    Orientation,
    LookAt,
    Occlusion,
    Weight,
    IKReachTranslation,
    IKReachRotation,
    Presets,
    Statistics,
    Units,
    Warning,
    Web,
    TextLine,
    Alias,
    Count
};

// The standard type: the null handle before the first registration; after a release it names a
// destroyed page until the next registration, so it is only used while managers exist.
const DataTypeRef& DataTypeOf(StandardDataType type);
// Always the null handle: base type 0, name "".
const DataTypeRef& UndefinedDataType();
// The standard type of a base code: "Byte" to "Matrix" for 1 to 16, "Enum" for 17 and -17,
// "KString", "Time", "Reference", "Blob", "Distance", "DateTime" for 18 to 23, else undefined.
const DataTypeRef& DataTypeForCode(PropertyTypeCode code);
// The types of the 17 texture channels of a mesh layer, "Diffuse" to "VectorDisplacement", by
// channel kind minus 14; undefined outside 0 to 16.
const DataTypeRef& TextureChannelDataType(int32_t index);

namespace DataTypeRegistry
{
// Registers the 112 standard types in order and points their handles at them.
void RegisterAll();
// A new type of that name and code, entered in the registry unless FindByName already knows
// the name (then the registry keeps the first one and the new type is the caller's, to be removed
// before the last manager is disposed, when the object arena goes whole).
DataTypeRef Register(const char* name, PropertyTypeCode code);
// The registered type of a name, compared without regard to ASCII case, else the type of one
// of the older file type names ("bool", "int", "ColorRGB", "ColorRGBA", "KTime", "KTimeCode",
// "enum", "double", "Vector2D", "Vector3D", "Vector4D", "float", "matrix4x4", compared
// exactly), else UndefinedDataType(). The reference stays valid until the next registration or
// release.
const DataTypeRef& FindByName(const char* name);
// Destroys every registered type and empties the registry; the standard handles are null again.
void ReleaseAll();
int32_t Count();
// The registered type at an index in registration order; undefined outside the range.
const DataTypeRef& At(int32_t index);
} // namespace DataTypeRegistry

} // namespace kit
