/*
 * Both deformer bases clear their multi-layer flag after the parent class initialises its
 * properties.
 */
#include "geometry/FbxDeformer.h"

namespace kit
{

void FbxDeformer::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    multiLayer_ = false;
}

void FbxSubDeformer::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    multiLayer_ = false;
}

} // namespace kit
