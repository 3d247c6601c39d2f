#pragma once
// A rendering technique, known to materials by its resource name ("Techniques/<name>.xml").
// Any well-formed XML file loads as a technique; its content is for the renderer, which this
// engine layer does not have.

#include "engine/Resource.h"

namespace Urho3D
{

class Technique : public Resource
{
    URHO3D_OBJECT(Technique, Resource)

public:
    explicit Technique(Context* context);

    // False for an empty source or text that is not well-formed XML.
    bool BeginLoad(Deserializer& source) override;
};

} // namespace Urho3D
