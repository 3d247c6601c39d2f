// A camera pair for stereo rendering, kept as one camera with the names of its precomputed
// file: "PrecompFileName" (as written) and "RelativePrecompFileName" (relative to the FBX
// file). The readers extract the file's embedded content under those names.
#pragma once

#include "objects/ObjectClass.h"
#include "scene/FbxCamera.h"

namespace kit
{

class FbxCameraStereo : public ObjectClass<FbxCameraStereo, FbxCamera>
{
public:
    NodeAttributeKind AttributeKind() const override { return kCameraStereoAttribute; }

    PropertyRef precompFileName;
    PropertyRef relativePrecompFileName;

    // Only for allocators.
    FbxCameraStereo(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
};

} // namespace kit
