// The records of file textures and layered textures that 6.x and 7.x files write alike. 6.x
// files write each pair of the texture's placement v first and its cropping from the last side
// on; the readers say which order they read.
#pragma once

namespace kit
{

class FbxFileTexture;
class FbxLayeredTexture;
class FbxTexture;
class FieldFile;
class FilePresence;

namespace TextureRecords
{
// "TextureName" (the current name, after its first "::"), "FileName" and "RelativeFilename";
// with a presence to ask, a file name naming nothing takes the relative name beside the FBX
// file when something is there.
void ReadFileNames(FieldFile& file, FbxFileTexture& texture, FilePresence* beside);
// "Media", after its first "::".
void ReadMediaName(FieldFile& file, FbxFileTexture& texture);
// "ModelUVTranslation", "ModelUVScaling", "Texture_Alpha_Source" and "Cropping", each when
// present; reversed reads the pairs' two values and the four sides the other way round.
void ReadPlacement(FieldFile& file, FbxTexture& texture, bool reversed);
// "BlendModes": one layer per value with that mode (a value outside 0 to 30 is normal) and
// alpha 1. Without the record the texture has no layers.
void ReadLayerBlendModes(FieldFile& file, FbxLayeredTexture& texture);
} // namespace TextureRecords

} // namespace kit
