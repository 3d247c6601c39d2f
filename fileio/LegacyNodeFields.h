// The fields of models and node attributes that 6.x files, and 7.x files from before the
// property block took them over, write outside the property block. Both FBX readers read them
// before the block, so that the block's values win. Each reads the current level of the file.
#pragma once

#include <cstdint>

namespace kit
{

class FbxCamera;
class FbxCameraSwitcher;
class FbxLight;
class FbxMarker;
class FbxNode;
class FbxNull;
class FbxSkeleton;
class FieldFile;

namespace LegacyNodeFields
{
// The marker type (FbxMarker's codes) and the skeleton type (FbxSkeleton's codes) that a node
// attribute subtype names, compared exactly; -1 for any other subtype.
int32_t MarkerTypeOfSubtype(const char* subtype);
int32_t SkeletonTypeOfSubtype(const char* subtype);

// "Version" (below 232 the node inherits scale the older way), "Shading", "Culling",
// "PostTargetRotation" and "UpTargetRotation".
void ReadModel(FieldFile& file, FbxNode& node);
// "Properties" {"Size"}.
void ReadNull(FieldFile& file, FbxNull& null);
// "Position", "Up", "LookAt", "ShowInfoOnMoving", "ShowAudio", "AudioColor" (green by
// default), "CameraOrthoZoom".
void ReadCamera(FieldFile& file, FbxCamera& camera);
// By the skeleton's type, written first: "LimbLength" of a limb, "Properties" {"Size",
// "Color"}, or a limb node's bare "Size" in hundredths.
void ReadSkeleton(FieldFile& file, FbxSkeleton& skeleton);
// By the marker's type, written first: "Properties" {"Look", "Size", "Color", "IKPivot",
// "ShowLabel"} or the colour's channels, and an IK effector's "IKReachTranslation" and
// "IKReachRotation".
void ReadMarker(FieldFile& file, FbxMarker& marker);
// "LightType", "CastLight" and, from "LightTypeVersion" 202 on, "Color", "Intensity",
// "ConeAngle" (the outer angle) and "Fog".
void ReadLight(FieldFile& file, FbxLight& light);
// "CameraIndexName": the switcher's list of camera names, anew, each without its prefix.
void ReadSwitcherCameraNames(FieldFile& file, FbxCameraSwitcher& switcher);
} // namespace LegacyNodeFields

} // namespace kit
