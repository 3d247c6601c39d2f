/*
 * Loads a technique only by parsing its source as XML, then discarding the parsed document.
 */
#include "engine/Technique.h"

#include "engine/XMLFile.h"

namespace Urho3D
{

Technique::Technique(Context* context) : Resource(context) {}

bool Technique::BeginLoad(Deserializer& source)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    return xml->Load(source);
}

} // namespace Urho3D
