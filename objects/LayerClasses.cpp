/*
 * Defines the class-name handles declared in the header, each made from the registered name of a
 * class in a higher layer. A handle resolves its name when Get is called, so code testing against
 * it sees the class only once that layer has registered it.
 */
#include "objects/LayerClasses.h"

namespace kit::LayerClasses
{

const ClassByName kAnimCurveNode("FbxAnimCurveNode");
const ClassByName kAnimLayer("FbxAnimLayer");
const ClassByName kAnimStack("FbxAnimStack");
const ClassByName kBlendShape("FbxBlendShape");
const ClassByName kBlendShapeChannel("FbxBlendShapeChannel");
const ClassByName kCharacter("FbxCharacter");
const ClassByName kCluster("FbxCluster");
const ClassByName kControlSetPlug("FbxControlSetPlug");
const ClassByName kDeformer("FbxDeformer");
const ClassByName kGeometry("FbxGeometry");
const ClassByName kGeometryWeightedMap("FbxGeometryWeightedMap");
const ClassByName kLayerContainer("FbxLayerContainer");
const ClassByName kNode("FbxNode");
const ClassByName kNodeAttribute("FbxNodeAttribute");
const ClassByName kScene("FbxScene");
const ClassByName kShape("FbxShape");
const ClassByName kSkin("FbxSkin");

} // namespace kit::LayerClasses
