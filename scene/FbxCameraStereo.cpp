/*
 * Registers the stereo camera's two text properties, both empty by default, on top of every camera
 * property.
 */
#include "scene/FbxCameraStereo.h"

#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

const ClassPropertyRow<FbxCameraStereo> kStereoProperties[] = {
    {&FbxCameraStereo::precompFileName,
     {"PrecompFileName", StandardDataType::KString, ClassDefault::Text("")}},
    {&FbxCameraStereo::relativePrecompFileName,
     {"RelativePrecompFileName", StandardDataType::KString, ClassDefault::Text("")}},
};

} // namespace

void FbxCameraStereo::BuildClassProperties(bool firstObject)
{
    // The camera's own properties are built first, then the two stereo rows are added after them.
    FbxCamera::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kStereoProperties, firstObject);
}

} // namespace kit
