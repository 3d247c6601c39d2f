// The vocabulary of layer elements: what a value belongs to (mapping), how it is found
// (reference), and the element kinds that number the slots of a mesh layer.
#pragma once

#include <cstdint>

namespace kit
{

// The enumerator names are the words FBX files use ("ByVertice" is one value per control point).
enum class LayerMappingMode : int32_t
{
    NoMappingInformation = 0,
    ByVertice = 1,
    ByPolygonVertex = 2,
    ByPolygon = 3,
    ByEdge = 4,
    AllSame = 5,
};

// Direct: value n belongs to item n. Index and IndexToDirect: entry n of the index array gives
// the position of item n's value (for texture elements in Index mode, among the owner node's
// textures rather than in the direct array).
enum class LayerReferenceMode : int32_t
{
    Direct = 0,
    Index = 1,
    IndexToDirect = 2,
};

// Element kinds, numbering the slots of a mesh layer. Kinds 14 to 30 are the texture channels
// (14 diffuse colour ... 30 vector displacement, in the order of the material channel table);
// a channel holds a UV element and a texture element.
namespace LayerKind
{
inline constexpr int32_t Normal = 1;
inline constexpr int32_t Binormal = 2;
inline constexpr int32_t Tangent = 3;
inline constexpr int32_t Material = 4;
inline constexpr int32_t PolygonGroup = 5;
inline constexpr int32_t UV = 6; // the diffuse channel's UV element
inline constexpr int32_t VertexColor = 7;
inline constexpr int32_t Smoothing = 8;
inline constexpr int32_t VertexCrease = 9;
inline constexpr int32_t EdgeCrease = 10;
inline constexpr int32_t Hole = 11;
inline constexpr int32_t UserData = 12;
inline constexpr int32_t Visibility = 13;
inline constexpr int32_t LastPlain = 13;
inline constexpr int32_t FirstChannel = 14; // diffuse colour
inline constexpr int32_t LastChannel = 30;
inline constexpr int32_t ChannelCount = LastChannel - FirstChannel + 1;

inline constexpr bool IsPlain(int32_t kind)
{
    return kind >= Normal && kind <= LastPlain;
}
inline constexpr bool IsChannel(int32_t kind)
{
    return kind >= FirstChannel && kind <= LastChannel;
}
} // namespace LayerKind

} // namespace kit
