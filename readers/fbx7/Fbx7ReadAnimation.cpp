// The animation objects of the "Objects" section: their property blocks and, for a curve, its
// keys. How they hang together comes from "Connections".
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "fileio/KeyCurveReading.h"

namespace kit
{

bool Fbx7ReaderImpl::ReadAnimationStack(FbxAnimStack& stack)
{
    return ReadPropertiesWithProgress(&stack);
}

bool Fbx7ReaderImpl::ReadAnimationLayer(FbxAnimLayer& layer)
{
    return ReadPropertiesWithProgress(&layer);
}

bool Fbx7ReaderImpl::ReadAnimationCurveNode(FbxAnimCurveNode& node)
{
    return ReadPropertiesWithProgress(&node);
}

bool Fbx7ReaderImpl::ReadAnimationCurve(FbxAnimCurve& curve)
{
    ReadPropertiesWithProgress(&curve);
    // Broken key arrays are reported in the status and leave a sound curve; the read goes on.
    ReadAnimCurveKeys(curve, *file_);
    return true;
}

} // namespace kit
