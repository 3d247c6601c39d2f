#pragma once
// What a material's textures ask of the meshes that show it.

namespace kit
{
class FbxSurfaceMaterial;
}

// A Phong material whose "NormalMap" property has a file texture as its first texture
// source: its meshes need tangents.
bool HasNormalMapTexture(const kit::FbxSurfaceMaterial* material);
