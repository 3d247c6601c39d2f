#pragma once
// The classes of the layers above this one that object code tests against (ownership, cloning,
// scenes and animation), found by name once registered; a class not registered matches nothing.
#include "objects/ClassRegistry.h"

namespace kit::LayerClasses
{

extern const ClassByName kAnimCurveNode;
extern const ClassByName kAnimLayer;
extern const ClassByName kAnimStack;
extern const ClassByName kBlendShape;
extern const ClassByName kBlendShapeChannel;
extern const ClassByName kCharacter;
extern const ClassByName kCluster;
extern const ClassByName kControlSetPlug;
extern const ClassByName kDeformer;
extern const ClassByName kGeometry;
extern const ClassByName kGeometryWeightedMap;
extern const ClassByName kLayerContainer;
extern const ClassByName kNode;
extern const ClassByName kNodeAttribute;
extern const ClassByName kScene;
extern const ClassByName kShape;
extern const ClassByName kSkin;

} // namespace kit::LayerClasses
