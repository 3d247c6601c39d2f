/*
 * Writes a component as a binary record or an XML element, the type and id first and the
 * attributes after, and reaches the scene through the owning node.
 */
#include "engine/Component.h"

#include "engine/Node.h"
#include "engine/Serializer.h"
#include "engine/StringUtils.h"
#include "engine/XMLElement.h"
#include "engine/XMLTextWriter.h"

namespace Urho3D
{

Scene* Component::GetScene() const
{
    return node_ ? node_->GetScene() : nullptr;
}

bool Component::Save(Serializer& dest) const
{
    // Each write runs only if the previous succeeded; the first failure returns false, leaving the
    // record cut short.
    return dest.WriteStringHash(GetType()) && dest.WriteUInt(id_) && Serializable::Save(dest);
}

bool Component::SaveXML(XMLElement& dest) const
{
    return dest.SetAttribute("type", GetTypeName()) && dest.SetUInt("id", id_) &&
           Serializable::SaveXML(dest);
}

void Component::WriteXML(XMLTextWriter& xml) const
{
    xml.StartTag("component");
    xml.Attribute("type", GetTypeName());
    xml.Attribute("id", UIntToText(id_));
    bool contentOpen = false;
    WriteXMLAttributes(xml, contentOpen);
    if (contentOpen)
        xml.EndTag("component");
    else
        xml.EndEmptyElement();
}

void Component::OnNodeSet(Node*) {}

} // namespace Urho3D
