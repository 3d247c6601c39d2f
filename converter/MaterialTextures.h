#pragma once
// Which of a material's properties the converter reads, and what its textures ask of the
// meshes that show it. Properties are found by name, so that a material of a shading model
// other than Lambert and Phong gives what it holds of theirs.

namespace kit
{
class FbxFileTexture;
class FbxSurfaceMaterial;
} // namespace kit

// Whether the Phong properties (specular, shininess, reflection, normal map) are read: for a
// Phong material and for one of another shading model, not for a Lambert material.
bool ReadsPhongProperties(const kit::FbxSurfaceMaterial& material);

// The first file texture among the sources of the material's property of that name, whether
// its file exists or not; null when the material holds no such property or texture.
const kit::FbxFileTexture* FileTextureOf(const kit::FbxSurfaceMaterial& material,
                                         const char* property);

// A material whose Phong properties are read and whose "NormalMap" has a file texture: its
// meshes need tangents.
bool HasNormalMapTexture(const kit::FbxSurfaceMaterial* material);
