/*
 * Registers the camera switcher's one property, an animatable integer "Camera Index" with class
 * default 1.
 */
#include "scene/FbxCameraSwitcher.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

const ClassPropertyRow<FbxCameraSwitcher> kSwitcherProperties[] = {
    {&FbxCameraSwitcher::cameraIndex,
     {"Camera Index", StandardDataType::Integer, ClassDefault::Integer(1), nullptr,
      PropertyFlags::Animatable}},
};

} // namespace

void FbxCameraSwitcher::BuildClassProperties(bool firstObject)
{
    // The base attribute properties are built first, then the switcher's single row.
    FbxNodeAttribute::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kSwitcherProperties, firstObject);
}

} // namespace kit
