// The pose step of the scene's axis and unit conversions: a pose entry holding a global matrix
// m gets factor x m, in place, so that entries keep their order and a node listed twice keeps
// both. Local entries hold positions relative to their parents, which the conversions carry
// along already, except under the root node for a unit change: those are converted too when
// asked (and become global, the root being the identity).
#pragma once

#include "foundation/Matrix4d.h"

namespace kit
{

class FbxScene;

void ConvertScenePoses(FbxScene* scene, const Matrix4d& factor, bool localsBelowRoot);

} // namespace kit
