#include "engine/Component.h"

#include "engine/Node.h"
#include "engine/Serializer.h"
#include "engine/XMLElement.h"

namespace Urho3D
{

Scene* Component::GetScene() const
{
    return node_ ? node_->GetScene() : nullptr;
}

bool Component::Save(Serializer& dest) const
{
    return dest.WriteStringHash(GetType()) && dest.WriteUInt(id_) && Serializable::Save(dest);
}

bool Component::SaveXML(XMLElement& dest) const
{
    return dest.SetAttribute("type", GetTypeName()) && dest.SetUInt("id", id_) &&
           Serializable::SaveXML(dest);
}

void Component::OnNodeSet(Node*) {}

} // namespace Urho3D
