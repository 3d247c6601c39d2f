#include "objects/DataTypeRegistry.h"

#include "foundation/KitArray.h"
#include "foundation/SortedStringMap.h"
#include "objects/PropertyStore.h"

#include <array>
#include <cstring>
#include <iterator>

namespace kit
{

namespace
{

using S = StandardDataType;

struct StandardRow
{
    StandardDataType type;
    const char* name;
    PropertyTypeCode code;
};

// Registration order; a few base codes differ from what the names suggest ("TimeCode" holds
// three doubles, "Action" and the visibility types are bools, "Presets" and "Alias" enums).
constexpr StandardRow kStandardRows[] = {
    {S::Byte, "Byte", 1},
    {S::UByte, "UByte", 2},
    {S::Short, "Short", 3},
    {S::UShort, "UShort", 4},
    {S::UInteger, "UInteger", 5},
    {S::LongLong, "LongLong", 6},
    {S::ULongLong, "ULongLong", 7},
    {S::HalfFloat, "HalfFloat", 8},
    {S::Bool, "Bool", 9},
    {S::Integer, "Integer", 10},
    {S::Float, "Float", 11},
    {S::Number, "Number", 12},
    {S::Vector2, "Vector2", 13},
    {S::Vector, "Vector", 14},
    {S::Vector4, "Vector4", 15},
    {S::Matrix, "Matrix", 16},
    {S::Enum, "Enum", 17},
    {S::StringList, "stringlist", -17},
    {S::Time, "Time", 19},
    {S::TimeCode, "TimeCode", 14},
    {S::Reference, "Reference", 20},
    {S::KString, "KString", 18},
    {S::CharPtr, "charptr", 18},
    {S::Action, "Action", 9},
    {S::Event, "event", 0},
    {S::Compound, "Compound", 0},
    {S::Blob, "Blob", 21},
    {S::Distance, "Distance", 22},
    {S::DateTime, "DateTime", 23},
    {S::Color, "Color", 14},
    {S::ColorAndAlpha, "ColorAndAlpha", 15},
    {S::Object, "object", 20},
    {S::ReferenceProperty, "ReferenceProperty", 20},
    {S::Real, "Real", 12},
    {S::Translation, "Translation", 14},
    {S::Rotation, "Rotation", 14},
    {S::Scaling, "Scaling", 14},
    {S::Quaternion, "Quaternion", 15},
    {S::LclTranslation, "Lcl Translation", 14},
    {S::LclRotation, "Lcl Rotation", 14},
    {S::LclScaling, "Lcl Scaling", 14},
    {S::LclQuaternion, "Lcl Quaternion", 15},
    {S::MatrixTransformation, "Matrix Transformation", 16},
    {S::MatrixTranslation, "Matrix Translation", 16},
    {S::MatrixRotation, "Matrix Rotation", 16},
    {S::MatrixScaling, "Matrix Scaling", 16},
    {S::Emissive, "Emissive", 14},
    {S::EmissiveFactor, "EmissiveFactor", 12},
    {S::Ambient, "Ambient", 14},
    {S::AmbientFactor, "AmbientFactor", 12},
    {S::Diffuse, "Diffuse", 14},
    {S::DiffuseFactor, "DiffuseFactor", 12},
    {S::NormalMap, "NormalMap", 14},
    {S::Bump, "Bump", 12},
    {S::Transparent, "Transparent", 14},
    {S::TransparencyFactor, "TransparencyFactor", 12},
    {S::Specular, "Specular", 14},
    {S::SpecularFactor, "SpecularFactor", 12},
    {S::Shininess, "Shininess", 12},
    {S::Reflection, "Reflection", 14},
    {S::ReflectionFactor, "ReflectionFactor", 12},
    {S::Displacement, "Displacement", 14},
    {S::VectorDisplacement, "VectorDisplacement", 14},
    {S::UnknownFactor, "Unknown Factor", 12},
    {S::UnknownTexture, "Unknown texture", 14},
    {S::Url, "Url", 18},
    {S::XRefUrl, "XRefUrl", 18},
    {S::LayerElementUndefined, "LayerElementUndefined", 0},
    {S::LayerElementNormal, "LayerElementNormal", 15},
    {S::LayerElementBinormal, "LayerElementBinormal", 15},
    {S::LayerElementTangent, "LayerElementTangent", 15},
    {S::LayerElementMaterial, "LayerElementMaterial", 20},
    {S::LayerElementTexture, "LayerElementTexture", 20},
    {S::LayerElementPolygonGroup, "LayerElementPolygonGroup", 10},
    {S::LayerElementUV, "LayerElementUV", 13},
    {S::LayerElementVertexColor, "LayerElementVertexColor", 15},
    {S::LayerElementSmoothing, "LayerElementSmoothing", 10},
    {S::LayerElementCrease, "LayerElementCrease", 12},
    {S::LayerElementHole, "LayerElementHole", 9},
    {S::LayerElementUserData, "LayerElementUserData", 20},
    {S::LayerElementVisibility, "LayerElementVisibility", 9},
    {S::Intensity, "Intensity", 12},
    {S::ConeAngle, "Cone angle", 12},
    {S::Fog, "Fog", 12},
    {S::Shape, "Shape", 12},
    {S::FieldOfView, "FieldOfView", 12},
    {S::FieldOfViewX, "FieldOfViewX", 12},
    {S::FieldOfViewY, "FieldOfViewY", 12},
    {S::OpticalCenterX, "OpticalCenterX", 12},
    {S::OpticalCenterY, "OpticalCenterY", 12},
    {S::Roll, "Roll", 12},
    {S::CameraIndex, "Camera Index", 10},
    {S::TimeWarp, "TimeWarp", 12},
    {S::Visibility, "Visibility", 12},
    {S::VisibilityInheritance, "Visibility Inheritance", 9},
    {S::TranslationUV, "Translation UV", 14},
    {S::ScalingUV, "Scaling UV", 14},
    {S::TextureRotation, "TextureRotation", 14},
    {S::HSB, "HSB", 14},
    {S::Orientation, "Orientation", 14},
    {S::LookAt, "Look at", 14},
    {S::Occlusion, "Occlusion", 12},
    {S::Weight, "Weight", 12},
    {S::IKReachTranslation, "IK Reach Translation", 12},
    {S::IKReachRotation, "IK Reach Rotation", 12},
    {S::Presets, "Presets", 17},
    {S::Statistics, "Statistics", 18},
    {S::Units, "Units", 18},
    {S::Warning, "Warning", 18},
    {S::Web, "Web", 18},
    {S::TextLine, "TextLine", 18},
    {S::Alias, "Alias", 17},
};

constexpr int32_t kStandardCount = static_cast<int32_t>(S::Count);

constexpr bool RowsFollowTheEnum()
{
    int32_t index = 0;
    for (const StandardRow& row : kStandardRows)
    {
        if (static_cast<int32_t>(row.type) != index++)
        {
            return false;
        }
    }
    return index == kStandardCount;
}
static_assert(kStandardCount == 112 && RowsFollowTheEnum());

struct NamedType
{
    StandardDataType type;
    const char* name;
};

// The type names that files use; LegacyName takes the first row of a type, else the first row of
// its base type.
constexpr NamedType kFileNames[] = {
    {S::Byte, "Byte"},
    {S::UByte, "UByte"},
    {S::Short, "Short"},
    {S::UShort, "UShort"},
    {S::UInteger, "UInteger"},
    {S::LongLong, "LongLong"},
    {S::ULongLong, "ULongLong"},
    {S::HalfFloat, "HalfFloat"},
    {S::Action, "Action"},
    {S::Bool, "bool"},
    {S::Integer, "int"},
    {S::Color, "ColorRGB"},
    {S::ColorAndAlpha, "ColorRGBA"},
    {S::Time, "KTime"},
    {S::TimeCode, "KTimeCode"},
    {S::Enum, "enum"},
    {S::Number, "double"},
    {S::Vector2, "Vector2D"},
    {S::Vector, "Vector3D"},
    {S::Vector4, "Vector4D"},
    {S::ReferenceProperty, "ReferenceProperty"},
    {S::KString, "KString"},
    {S::Object, "object"},
    {S::Event, "event"},
    {S::StringList, "stringlist"},
    {S::Float, "float"},
    {S::CharPtr, "charptr"},
    {S::Blob, "Blob"},
    {S::Matrix, "matrix4x4"},
    {S::Compound, "Compound"},
    {S::Distance, "Distance"},
    {S::Presets, "Presets"},
    {S::Statistics, "Statistics"},
    {S::Units, "Units"},
    {S::Warning, "Warning"},
    {S::DateTime, "DateTime"},
    {S::Web, "Web"},
    {S::TextLine, "TextLine"},
    {S::Alias, "Alias"},
    {S::VisibilityInheritance, "Visibility Inheritance"},
};

// Type names of older files that no registered name matches, compared exactly, in this order.
constexpr NamedType kOlderFileNames[] = {
    {S::Bool, "bool"},        {S::Integer, "int"},
    {S::Color, "ColorRGB"},   {S::ColorAndAlpha, "ColorRGBA"},
    {S::Time, "KTime"},       {S::TimeCode, "KTimeCode"},
    {S::Enum, "enum"},        {S::Number, "double"},
    {S::Vector2, "Vector2D"}, {S::Vector, "Vector3D"},
    {S::Vector4, "Vector4D"}, {S::Float, "float"},
    {S::Matrix, "matrix4x4"},
};

constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr bool SameText(const char* a, const char* b, bool ignoreCase)
{
    for (;; ++a, ++b)
    {
        if ((ignoreCase ? LowerAscii(*a) : *a) != (ignoreCase ? LowerAscii(*b) : *b))
            return false;
        if (!*a)
            return true;
    }
}

// What lets RegisterAll enter the standard types without looking each name up first.
constexpr bool StandardNamesAreNew()
{
    for (size_t i = 0; i < std::size(kStandardRows); ++i)
    {
        for (size_t j = 0; j < i; ++j)
            if (SameText(kStandardRows[i].name, kStandardRows[j].name, true))
                return false;
        for (const NamedType& older : kOlderFileNames)
            if (SameText(kStandardRows[i].name, older.name, false))
                return false;
    }
    return true;
}
static_assert(StandardNamesAreNew());

constexpr StandardDataType kTextureChannels[] = {
    S::Diffuse,
    S::DiffuseFactor,
    S::Emissive,
    S::EmissiveFactor,
    S::Ambient,
    S::AmbientFactor,
    S::Specular,
    S::SpecularFactor,
    S::Shininess,
    S::NormalMap,
    S::Bump,
    S::Transparent,
    S::TransparencyFactor,
    S::Reflection,
    S::ReflectionFactor,
    S::Displacement,
    S::VectorDisplacement,
};

// Base codes 1 to 23 in order; 17 and -17 both give "Enum".
constexpr StandardDataType kTypeOfCode[] = {
    S::Byte,      S::UByte,     S::Short,   S::UShort,   S::UInteger, S::LongLong,
    S::ULongLong, S::HalfFloat, S::Bool,    S::Integer,  S::Float,    S::Number,
    S::Vector2,   S::Vector,    S::Vector4, S::Matrix,   S::Enum,     S::KString,
    S::Time,      S::Reference, S::Blob,    S::Distance, S::DateTime,
};

// Constant-initialised, so the handles are null before any code runs.
DataTypeRef gStandardTypes[kStandardCount];
constinit const DataTypeRef kUndefined;

struct NameEntry
{
    const char* name; // the type's own name, which lives as long as the type
    int32_t position; // in the table
};

struct Registry
{
    KitArray<DataTypeRef> table;
    // The registered names in order, compared without regard to ASCII case, with their types'
    // table positions; no name is there twice.
    KitArray<NameEntry> index;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The first entry of the index whose name is not below the key.
int LowerBound(const KitArray<NameEntry>& index, const char* key)
{
    int low = 0;
    int high = index.Count();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (SortedKeyCompare(index[middle].name, key, false) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The standard rows in the index's order, sorted by the compiler: every manager that is the
// only one fills the index from it without comparing a name.
constexpr std::array<uint8_t, kStandardCount> SortStandardNames()
{
    std::array<uint8_t, kStandardCount> rows{};
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const char* name = kStandardRows[i].name;
        size_t at = i;
        while (at > 0 && SortedKeyCompare(name, kStandardRows[rows[at - 1]].name, false) < 0)
        {
            rows[at] = rows[at - 1];
            --at;
        }
        rows[at] = uint8_t(i);
    }
    return rows;
}
constexpr std::array<uint8_t, kStandardCount> kStandardNameOrder = SortStandardNames();

} // namespace

const DataTypeRef& DataTypeOf(StandardDataType type)
{
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < kStandardCount ? gStandardTypes[index] : kUndefined;
}

const DataTypeRef& UndefinedDataType()
{
    return kUndefined;
}

const DataTypeRef& DataTypeForCode(PropertyTypeCode code)
{
    if (code == TypeCode::StringList)
    {
        return DataTypeOf(S::Enum);
    }
    if (code < 1 || code > TypeCode::DateTime)
    {
        return kUndefined;
    }
    return DataTypeOf(kTypeOfCode[code - 1]);
}

const DataTypeRef& TextureChannelDataType(int32_t index)
{
    constexpr int32_t count = sizeof kTextureChannels / sizeof kTextureChannels[0];
    return index >= 0 && index < count ? DataTypeOf(kTextureChannels[index]) : kUndefined;
}

const char* DataTypeRef::LegacyName() const
{
    for (const NamedType& row : kFileNames)
    {
        if (SameAs(DataTypeOf(row.type)))
        {
            return row.name;
        }
    }
    const PropertyTypeCode base = BaseType();
    for (const NamedType& row : kFileNames)
    {
        if (DataTypeOf(row.type).BaseType() == base)
        {
            return row.name;
        }
    }
    return "unknown";
}

namespace DataTypeRegistry
{

namespace
{
// Enters the type under its name, which the registry must not know yet.
DataTypeRef Enter(const DataTypeRef& type)
{
    if (type.IsNull())
    {
        return type;
    }
    Registry& registry = TheRegistry();
    const int32_t position = registry.table.Append(type);
    const char* ownName = type.Name();
    if (position >= 0 &&
        registry.index.InsertAt(LowerBound(registry.index, ownName), {ownName, position}) < 0)
    {
        // Without its name the entry could never be found: leave the type to the caller.
        registry.table.Shrink(1);
    }
    return type;
}

// Enters the standard types into the empty registry, with room made first; false (nothing
// entered) when there is no room.
bool EnterStandardTypes()
{
    Registry& registry = TheRegistry();
    if (!registry.table.ReserveCapacity(kStandardCount) ||
        !registry.index.ReserveCapacity(kStandardCount))
    {
        return false;
    }
    int32_t positions[kStandardCount];
    for (const StandardRow& row : kStandardRows)
    {
        const int32_t at = static_cast<int32_t>(row.type);
        gStandardTypes[at] = DataTypeRef::MakeNamed(row.name, row.code);
        positions[at] = gStandardTypes[at].IsNull() ? -1 : registry.table.Append(gStandardTypes[at]);
    }
    for (const uint8_t at : kStandardNameOrder)
    {
        if (positions[at] >= 0)
            registry.index.Append({gStandardTypes[at].Name(), positions[at]});
    }
    return true;
}
} // namespace

void RegisterAll()
{
    // The standard names are distinct and none is an older file name: into an empty registry
    // they go without asking whether each is known.
    if (Count() == 0 && EnterStandardTypes())
    {
        return;
    }
    for (const StandardRow& row : kStandardRows)
    {
        gStandardTypes[static_cast<int32_t>(row.type)] = Register(row.name, row.code);
    }
}

DataTypeRef Register(const char* name, PropertyTypeCode code)
{
    const DataTypeRef type = DataTypeRef::MakeNamed(name, code);
    if (type.IsNull() || !FindByName(name).IsNull())
    {
        return type;
    }
    return Enter(type);
}

const DataTypeRef& FindByName(const char* name)
{
    if (name == nullptr)
    {
        return kUndefined;
    }
    const Registry& registry = TheRegistry();
    const int at = LowerBound(registry.index, name);
    if (at < registry.index.Count() && SortedKeyCompare(registry.index[at].name, name, false) == 0)
    {
        return registry.table[registry.index[at].position];
    }
    for (const NamedType& row : kOlderFileNames)
    {
        if (std::strcmp(name, row.name) == 0)
        {
            return DataTypeOf(row.type);
        }
    }
    return kUndefined;
}

void ReleaseAll()
{
    Registry& registry = TheRegistry();
    // At the last manager's end a type's page may go with the object arena, untouched.
    for (const DataTypeRef& type : registry.table)
    {
        if (type.Id() == 0)
            PropertyStore::RemovePage(type.Page());
        else
            PropertyStore::Remove(type.Page(), type.Id());
    }
    registry.table.Clear();
    registry.index.Clear();
    // No handle keeps naming a destroyed page until the next registration fills them again.
    for (DataTypeRef& type : gStandardTypes)
        type = DataTypeRef();
}

int32_t Count()
{
    return TheRegistry().table.Count();
}

const DataTypeRef& At(int32_t index)
{
    const Registry& registry = TheRegistry();
    return index >= 0 && index < registry.table.Count() ? registry.table[index] : kUndefined;
}

} // namespace DataTypeRegistry

} // namespace kit
