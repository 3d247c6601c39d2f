/*
 * Maps layer modes and element kinds to the words FBX files use, and maps words back to modes,
 * through fixed tables indexed by enum value or by offset from the first kind. NameAt guards every
 * lookup, so any out-of-range value gives null instead of reading past a table. IndexOfName
 * compares whole words exactly and in a straight scan, and the FromName functions turn a miss into
 * a fixed fallback mode. Each table's order must match its enum, since a word's position is its
 * value.
 */
#include "geometry/LayerElementNames.h"

#include <string_view>

namespace kit
{

namespace
{

// Position equals the enumerator's value: "ByPolygon" sits at index 3, as ByPolygon is 3.
constexpr const char* kMappingNames[] = {
    "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
constexpr const char* kReferenceNames[] = {"Direct", "Index", "IndexToDirect"};

// Sized LastPlain (13) and indexed by kind minus Normal: kind 1 is entry 0, kind 13 entry 12.
constexpr const char* kKindNames[LayerKind::LastPlain] = {
    "LayerElementNormal",     "LayerElementBinormal",     "LayerElementTangent",
    "LayerElementMaterial",   "LayerElementPolygonGroup", "LayerElementUV",
    "LayerElementColor",      "LayerElementSmoothing",    "LayerElementVertexCrease",
    "LayerElementEdgeCrease", "LayerElementHole",         "LayerElementUserData",
    "LayerElementVisibility"};

// The emissive texture name has an underscore, unlike its neighbours: files spell it so.
constexpr const char* kTextureNames[LayerKind::ChannelCount] = {
    "LayerElementTexture",
    "LayerElementDiffuseFactorTextures",
    "LayerElementEmissive_Textures",
    "LayerElementEmissiveFactorTextures",
    "LayerElementAmbientTextures",
    "LayerElementAmbientFactorTextures",
    "LayerElementSpecularTextures",
    "LayerElementSpecularFactorTextures",
    "LayerElementShininessTextures",
    "LayerElementNormalMapTextures",
    "LayerElementBumpTextures",
    "LayerElementTransparentTextures",
    "LayerElementTransparencyFactorTextures",
    "LayerElementReflectionTextures",
    "LayerElementReflectionFactorTextures",
    "LayerElementDisplacementTextures",
    "LayerElementVectorDisplacementTextures"};

// Same order as the texture names, indexed by kind minus FirstChannel: kind 14 is entry 0, kind 30
// entry 16.
constexpr const char* kUVNames[LayerKind::ChannelCount] = {"LayerElementUV",
                                                           "LayerElementDiffuseFactorUV",
                                                           "LayerElementEmissiveUV",
                                                           "LayerElementEmissiveFactorUV",
                                                           "LayerElementAmbientUV",
                                                           "LayerElementAmbientFactorUV",
                                                           "LayerElementSpecularUV",
                                                           "LayerElementSpecularFactorUV",
                                                           "LayerElementShininessUV",
                                                           "LayerElementNormalMapUV",
                                                           "LayerElementBumpUV",
                                                           "LayerElementTransparentUV",
                                                           "LayerElementTransparencyFactorUV",
                                                           "LayerElementReflectionUV",
                                                           "LayerElementReflectionFactorUV",
                                                           "LayerElementDisplacementUV",
                                                           "LayerElementVectorDisplacementUV"};

// The sign test comes first, so a negative offset such as kind 0 minus Normal never turns into a
// huge size_t.
template <size_t N> const char* NameAt(const char* const (&names)[N], int32_t index)
{
    return index >= 0 && size_t(index) < N ? names[index] : nullptr;
}

template <size_t N> int32_t IndexOfName(const char* const (&names)[N], std::string_view name)
{
    // Case-sensitive and whole-word; the first match wins.
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return int32_t(i);
    return -1;
}

template <size_t N> int32_t IndexOfName(const char* const (&names)[N], const char* name)
{
    // A null pointer is refused before a string_view is built from it, since a string_view cannot
    // be made from null.
    return name ? IndexOfName(names, std::string_view(name)) : -1;
}

} // namespace

const char* LayerMappingModeName(LayerMappingMode mode)
{
    return NameAt(kMappingNames, int32_t(mode));
}

const char* LayerReferenceModeName(LayerReferenceMode mode)
{
    return NameAt(kReferenceNames, int32_t(mode));
}

LayerMappingMode LayerMappingModeFromName(const char* name)
{
    const int32_t index = IndexOfName(kMappingNames, name);
    // A miss gives NoMappingInformation: "byPolygon", differing only in case, reads as
    // NoMappingInformation, not ByPolygon.
    return index < 0 ? LayerMappingMode::NoMappingInformation : LayerMappingMode(index);
}

LayerReferenceMode LayerReferenceModeFromName(const char* name)
{
    const int32_t index = IndexOfName(kReferenceNames, name);
    // Any unknown word reads as Direct.
    return index < 0 ? LayerReferenceMode::Direct : LayerReferenceMode(index);
}

LayerMappingMode LayerMappingModeFromName(std::string_view name)
{
    const int32_t index = IndexOfName(kMappingNames, name);
    return index < 0 ? LayerMappingMode::NoMappingInformation : LayerMappingMode(index);
}

LayerReferenceMode LayerReferenceModeFromName(std::string_view name)
{
    const int32_t index = IndexOfName(kReferenceNames, name);
    return index < 0 ? LayerReferenceMode::Direct : LayerReferenceMode(index);
}

const char* LayerKindFileName(int32_t kind)
{
    // Kind 1 maps to entry 0; kind 0 or any channel kind falls outside and gives null.
    return NameAt(kKindNames, kind - LayerKind::Normal);
}

const char* LayerTextureFileName(int32_t channelKind)
{
    // Kind 14 is entry 0; plain kinds give negative offsets and therefore null.
    return NameAt(kTextureNames, channelKind - LayerKind::FirstChannel);
}

const char* LayerUVFileName(int32_t channelKind)
{
    return NameAt(kUVNames, channelKind - LayerKind::FirstChannel);
}

} // namespace kit
