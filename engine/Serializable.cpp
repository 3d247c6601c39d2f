/*
 * Reads and writes an object's attribute table, which the Context keeps per type. Save streams
 * each file attribute's bare value in table order. SaveXML builds "attribute" child elements, and
 * WriteXMLAttributes streams the same elements through a text writer. Both XML paths share
 * ForEachXMLAttribute for filtering and EnumName for enum text, so they keep and name the same
 * attributes. LoadXML reads those elements back through the setters and does not itself call
 * ApplyAttributes.
 */
#include "engine/Serializable.h"

#include "engine/Context.h"
#include "engine/Serializer.h"
#include "engine/StringUtils.h"
#include "engine/XMLElement.h"
#include "engine/XMLTextWriter.h"
#include "engine/XMLVariantWriter.h"

namespace Urho3D
{

namespace
{

// Calls save(attribute, value) for every file attribute that XML keeps, in table order.
template <class Save> void ForEachXMLAttribute(const Serializable& object, Save save)
{
    // Asked once, before the loop, because it is a virtual call whose answer holds for the whole
    // table.
    const bool saveDefaults = object.SaveDefaultAttributes();
    for (const AttributeInfo& attribute : object.GetAttributes())
    {
        if (!(attribute.mode_ & AM_FILE))
            continue;
        // The getter runs even for attributes that are then dropped; with StaticModel's table, a
        // "LOD Bias" of 1.0 equals its default and is left out.
        const Variant value = attribute.getter_(object);
        if (!saveDefaults && value == attribute.defaultValue_)
            continue;
        save(attribute, value);
    }
}

// The enum name XML writes for the value, or null: only an int value names an enum entry;
// other values are written as they are.
const String* EnumName(const AttributeInfo& attribute, const Variant& value)
{
    // For example, with three enum names an int of 2 gives the third name, while an int of 3, an
    // int of -1 or any float gives null.
    const bool named = !attribute.enumNames_.empty() && value.GetType() == VAR_INT &&
                       value.GetInt() >= 0 &&
                       static_cast<std::size_t>(value.GetInt()) < attribute.enumNames_.size();
    return named ? &attribute.enumNames_[value.GetInt()] : nullptr;
}

} // namespace

const Vector<AttributeInfo>& Serializable::GetAttributes() const
{
    // A function-local static, so the returned reference stays valid for types with no registered
    // table.
    static const Vector<AttributeInfo> none;
    const Vector<AttributeInfo>* attributes = context_->GetAttributes(GetType());
    return attributes ? *attributes : none;
}

Variant Serializable::GetAttribute(unsigned index) const
{
    const Vector<AttributeInfo>& attributes = GetAttributes();
    // An index past the table gives an empty Variant rather than failing.
    return index < attributes.size() ? attributes[index].getter_(*this) : Variant();
}

Variant Serializable::GetAttribute(const String& name) const
{
    for (const AttributeInfo& attribute : GetAttributes())
    {
        if (attribute.name_ == name)
            return attribute.getter_(*this);
    }
    return Variant();
}

Variant Serializable::GetAttributeDefault(unsigned index) const
{
    const Vector<AttributeInfo>& attributes = GetAttributes();
    return index < attributes.size() ? attributes[index].defaultValue_ : Variant();
}

bool Serializable::SetAttribute(unsigned index, const Variant& value)
{
    const Vector<AttributeInfo>& attributes = GetAttributes();
    // No conversion is made, so an int offered to a float attribute is refused and the setter
    // never runs.
    if (index >= attributes.size() || value.GetType() != attributes[index].type_)
        return false;
    attributes[index].setter_(*this, value);
    return true;
}

bool Serializable::SetAttribute(const String& name, const Variant& value)
{
    const Vector<AttributeInfo>& attributes = GetAttributes();
    // Unlike LoadXML, this name match is case-sensitive, and the first entry with the name wins.
    for (unsigned i = 0; i < attributes.size(); ++i)
    {
        if (attributes[i].name_ == name)
            return SetAttribute(i, value);
    }
    return false;
}

bool Serializable::Save(Serializer& dest) const
{
    bool ok = true;
    // Defaults are not skipped here, because the binary form carries neither names nor type codes.
    // A reader can only match values to attributes by walking the same table, so every file
    // attribute has to be present.
    for (const AttributeInfo& attribute : GetAttributes())
    {
        if (attribute.mode_ & AM_FILE)
            ok &= dest.WriteVariantData(attribute.getter_(*this));
    }
    return ok;
}

bool Serializable::SaveXML(XMLElement& dest) const
{
    // A null destination gets nothing written.
    if (dest.IsNull())
        return false;
    bool ok = true;
    ForEachXMLAttribute(*this,
                        [&](const AttributeInfo& attribute, const Variant& value)
                        {
                            // Each attribute gets its own child element; a failed call clears ok
                            // but does not stop the later attributes.
                            XMLElement element = dest.CreateChild("attribute");
                            ok &= element.SetAttribute("name", attribute.name_);
                            if (const String* name = EnumName(attribute, value))
                                ok &= element.SetAttribute("value", *name);
                            else
                                ok &= element.SetVariantValue(value);
                        });
    return ok;
}

void Serializable::WriteXMLAttributes(XMLTextWriter& xml, bool& contentOpen) const
{
    ForEachXMLAttribute(*this,
                        [&](const AttributeInfo& attribute, const Variant& value)
                        {
                            // The flag is shared with the caller, so the content is opened at most
                            // once, and only if at least one attribute is actually written.
                            if (!contentOpen)
                            {
                                xml.OpenContent();
                                contentOpen = true;
                            }
                            xml.StartTag("attribute");
                            xml.Attribute("name", attribute.name_);
                            if (const String* name = EnumName(attribute, value))
                            {
                                xml.Attribute("value", *name);
                                // An enum value is written as an empty element; for other values,
                                // ending the element is left to WriteXMLVariantValue.
                                xml.EndEmptyElement();
                            }
                            else
                                WriteXMLVariantValue(xml, "attribute", value, context_);
                        });
}

bool Serializable::LoadXML(const XMLElement& source)
{
    if (source.IsNull())
        return false;
    const Vector<AttributeInfo>& attributes = GetAttributes();
    // Only children named "attribute" are visited; any other children are ignored.
    for (XMLElement element = source.GetChild("attribute"); element;
         element = element.GetNext("attribute"))
    {
        const String name = element.GetAttribute("name");
        for (const AttributeInfo& attribute : attributes)
        {
            // The first file attribute whose name matches the element's "name" (ignoring case)
            // takes the value; attributes without AM_FILE cannot be set from XML.
            if (!(attribute.mode_ & AM_FILE) || !EqualsNoCase(attribute.name_, name))
                continue;
            // Enum attributes read only the "value" text. For example, with names {"None", "Add"},
            // the text "add" calls the setter with int 1, while text matching no name leaves the
            // attribute unchanged.
            if (!attribute.enumNames_.empty())
            {
                const String text = element.GetAttribute("value");
                for (std::size_t i = 0; i < attribute.enumNames_.size(); ++i)
                {
                    if (EqualsNoCase(attribute.enumNames_[i], text))
                    {
                        attribute.setter_(*this, Variant(static_cast<int>(i)));
                        break;
                    }
                }
            }
            else
            {
                const Variant value = element.GetVariantValue(attribute.type_);
                // An empty result leaves the attribute's current value in place.
                if (!value.IsEmpty())
                    attribute.setter_(*this, value);
            }
            // The search stops at the first matching entry, even when its enum text matched no
            // name.
            break;
        }
    }
    // Returns true however many elements matched.
    return true;
}

} // namespace Urho3D
