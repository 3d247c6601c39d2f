// After a file is read: the node of each producer camera whose translation is not animated
// takes its translation from the camera's "Position" (the node's "Lcl Translation" handle then
// refers to that property), as older files keep a producer camera's place on the camera.
#pragma once

namespace kit
{

class FbxScene;

void BindProducerCameraPositions(FbxScene& scene);

} // namespace kit
