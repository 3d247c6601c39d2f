// The node attribute of a motion-capture marker or an effector: a marker type (marker, optical
// marker, FK effector, IK effector), a look, a display size, a label switch and an IK pivot.
// The type decides which extra properties the marker carries: an IK effector gets the four IK
// properties, an optical marker "Occlusion". Readers store these values; nothing converts them.
#pragma once

#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxMarker : public ObjectClass<FbxMarker, FbxNodeAttribute>
{
public:
    enum MarkerType : int32_t
    {
        kMarker = 0,
        kOpticalMarker = 1,
        kFkEffector = 2,
        kIkEffector = 3,
    };

    NodeAttributeKind AttributeKind() const override { return kMarkerAttribute; }

    // Any value is stored; an IK effector gets its four IK properties (animatable), an optical
    // marker "Occlusion", each made once.
    void SetMarkerType(int32_t type);
    int32_t MarkerTypeOf() const { return type_; }

    // Written only on an IK effector; false (nothing written) on any other marker.
    bool WriteIKReachTranslation(double value);
    bool WriteIKReachRotation(double value);
    bool WriteIKPull(double value);
    bool WriteIKPullHips(double value);

    PropertyRef look;
    PropertyRef drawLink;
    PropertyRef size;
    PropertyRef showLabel;
    PropertyRef ikPivot;

    // Only for allocators.
    FbxMarker(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    bool WriteIKValue(const char* name, double value);

    int32_t type_ = kMarker;
};

} // namespace kit
