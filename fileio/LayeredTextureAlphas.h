// After a file is read: older files keep the alpha of each layer of a layered texture as the
// "Texture alpha" of the texture in that layer; the layered texture comes to hold it. An alpha
// outside 0 to 1 is refused and the layer keeps its own.
#pragma once

namespace kit
{

class FbxScene;

void CopyTextureAlphasToLayers(FbxScene& scene);

} // namespace kit
