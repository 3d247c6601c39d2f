/*
 * Wraps pugixml nodes in handles that check, before each access, that their owning XMLFile still
 * exists, and uses them to move between nodes and to read and write attributes as typed values
 * through text conversion. A Variant is written as a "type" attribute, followed by either a
 * "value" attribute or child "string" or "variant" elements. Reading dispatches on that type name.
 * Nested vectors and maps are read through private helpers that carry a depth and stop at
 * maxVariantDepth. On a null handle, reads give empty results and writes return false.
 */
#include "engine/XMLElement.h"

#include "engine/Context.h"
#include "engine/StringUtils.h"
#include "engine/XMLFile.h"

#include <pugixml.hpp>

namespace Urho3D
{

namespace
{

// Nested variant vectors and maps read from a file stop here, so a hostile file cannot
// exhaust the stack.
constexpr unsigned maxVariantDepth = 64;

// Splits at every separator, keeping empty segments (empty names in a list are slots).
StringVector SplitKeepEmpty(const String& text, char separator)
{
    StringVector segments;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        if (end == String::npos)
        {
            segments.push_back(text.substr(start));
            return segments;
        }
        segments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A missing file gives a null context, which the resource reference text functions receive as is.
const Context* ContextOf(const XMLFile* file)
{
    return file ? file->GetContext() : nullptr;
}

} // namespace

// fileRef_ observes the file so that IsNull and GetFile notice when the file is destroyed, without
// this handle keeping it alive.
XMLElement::XMLElement(XMLFile* file, pugi::xml_node_struct* node)
    : file_(file), fileRef_(file), node_(node)
{
}

String XMLElement::GetName() const
{
    return IsNull() ? String() : String(pugi::xml_node(node_).name());
}

XMLElement XMLElement::GetChild(const String& name) const
{
    if (IsNull())
        return XMLElement();
    const pugi::xml_node node(node_);
    const pugi::xml_node child = name.empty() ? node.first_child() : node.child(name.c_str());
    // A missing child gives a null handle, which is what ends the child loops further down.
    return child ? XMLElement(GetFile(), child.internal_object()) : XMLElement();
}

XMLElement XMLElement::GetNext(const String& name) const
{
    if (IsNull())
        return XMLElement();
    const pugi::xml_node node(node_);
    const pugi::xml_node next =
        name.empty() ? node.next_sibling() : node.next_sibling(name.c_str());
    return next ? XMLElement(GetFile(), next.internal_object()) : XMLElement();
}

XMLElement XMLElement::GetParent() const
{
    if (IsNull())
        return XMLElement();
    const pugi::xml_node parent = pugi::xml_node(node_).parent();
    // The root's parent is the document node, which is not an element, so upward walks stop at the
    // root with a null handle.
    return parent && parent.type() == pugi::node_element
               ? XMLElement(GetFile(), parent.internal_object())
               : XMLElement();
}

XMLElement XMLElement::CreateChild(const String& name)
{
    if (IsNull())
        return XMLElement();
    // append_child adds at the end, so children keep the order in which they are written; vectors
    // read back in that order. A failed append gives an empty node and so a null handle.
    pugi::xml_node child = pugi::xml_node(node_).append_child(name.c_str());
    return XMLElement(GetFile(), child.internal_object());
}

bool XMLElement::HasAttribute(const String& name) const
{
    return NotNull() && pugi::xml_node(node_).attribute(name.c_str());
}

String XMLElement::GetAttribute(const String& name) const
{
    if (IsNull())
        return String();
    return pugi::xml_node(node_).attribute(name.c_str()).value();
}

bool XMLElement::GetBool(const String& name) const
{
    return ToBool(GetAttribute(name));
}

int XMLElement::GetInt(const String& name) const
{
    return ToInt(GetAttribute(name));
}

unsigned XMLElement::GetUInt(const String& name) const
{
    return ToUInt(GetAttribute(name));
}

float XMLElement::GetFloat(const String& name) const
{
    return ToFloat(GetAttribute(name));
}

Color XMLElement::GetColor(const String& name) const
{
    Variant value;
    value.FromString(VAR_COLOR, GetAttribute(name));
    return value.GetColor();
}

Vector3 XMLElement::GetVector3(const String& name) const
{
    Variant value;
    value.FromString(VAR_VECTOR3, GetAttribute(name));
    return value.GetVector3();
}

bool XMLElement::SetAttribute(const String& name, const String& value)
{
    // An empty name is refused, so no nameless attribute is ever created.
    if (IsNull() || name.empty())
        return false;
    pugi::xml_node node(node_);
    pugi::xml_attribute attribute = node.attribute(name.c_str());
    if (!attribute)
        attribute = node.append_attribute(name.c_str());
    return attribute.set_value(value.c_str());
}

bool XMLElement::SetBool(const String& name, bool value)
{
    return SetAttribute(name, BoolToText(value));
}

bool XMLElement::SetInt(const String& name, int value)
{
    return SetAttribute(name, IntToText(value));
}

bool XMLElement::SetUInt(const String& name, unsigned value)
{
    return SetAttribute(name, UIntToText(value));
}

bool XMLElement::SetFloat(const String& name, float value)
{
    return SetAttribute(name, FloatToText(value));
}

bool XMLElement::SetColor(const String& name, const Color& value)
{
    return SetAttribute(name, Variant(value).ToString());
}

bool XMLElement::SetVector3(const String& name, const Vector3& value)
{
    return SetAttribute(name, Variant(value).ToString());
}

bool XMLElement::SetVariant(const Variant& value)
{
    // The && stops the value from being written when the "type" attribute could not be set.
    return SetAttribute("type", value.GetTypeName()) && SetVariantValue(value);
}

bool XMLElement::SetVariantValue(const Variant& value)
{
    switch (value.GetType())
    {
    case VAR_RESOURCEREF:
        return SetResourceRef(value.GetResourceRef());
    case VAR_RESOURCEREFLIST:
        return SetResourceRefList(value.GetResourceRefList());
    case VAR_VARIANTVECTOR:
        return SetVariantVector(value.GetVariantVector());
    case VAR_VARIANTMAP:
        return SetVariantMap(value.GetVariantMap());
    case VAR_STRINGVECTOR:
        return SetStringVector(value.GetStringVector());
    default:
        return SetAttribute("value", value.ToString());
    }
}

bool XMLElement::SetResourceRef(const ResourceRef& value)
{
    return SetAttribute("value", ResourceRefText(ContextOf(GetFile()), value));
}

bool XMLElement::SetResourceRefList(const ResourceRefList& value)
{
    return SetAttribute("value", ResourceRefListText(ContextOf(GetFile()), value));
}

bool XMLElement::SetStringVector(const StringVector& value)
{
    if (IsNull())
        return false;
    for (const String& text : value)
        CreateChild("string").SetAttribute("value", text);
    return true;
}

bool XMLElement::SetVariantVector(const VariantVector& value)
{
    if (IsNull())
        return false;
    bool ok = true;
    for (const Variant& element : value)
        ok &= CreateChild("variant").SetVariant(element);
    return ok;
}

bool XMLElement::SetVariantMap(const VariantMap& value)
{
    if (IsNull())
        return false;
    bool ok = true;
    for (const auto& [key, element] : value)
    {
        XMLElement child = CreateChild("variant");
        // The hash is written before the type, and the && skips the value when the hash cannot be
        // set.
        ok &= child.SetUInt("hash", key.Value()) && child.SetVariant(element);
    }
    return ok;
}

Variant XMLElement::GetVariant() const
{
    return GetVariantAtDepth(0);
}

Variant XMLElement::GetVariantValue(VariantType type) const
{
    return GetVariantValueAtDepth(type, 0);
}

ResourceRef XMLElement::GetResourceRef() const
{
    // Text is "type;name". For example, "Texture2D;a.png" gives the hash of "Texture2D" and the
    // name "a.png". Since the split always yields at least one segment, [0] is valid even when the
    // attribute is missing.
    const StringVector segments = SplitKeepEmpty(GetAttribute("value"), ';');
    ResourceRef ref;
    ref.type_ = StringHash(segments[0]);
    if (segments.size() > 1)
        ref.name_ = segments[1];
    return ref;
}

ResourceRefList XMLElement::GetResourceRefList() const
{
    const String text = GetAttribute("value");
    ResourceRefList refs;
    // Empty text returns a default list, not one whose type is hashed from empty text.
    if (text.empty())
        return refs;
    StringVector segments = SplitKeepEmpty(text, ';');
    refs.type_ = StringHash(segments[0]);
    // For example, "Material;a;;b" gives the names "a", "", "b", with the empty name kept as a
    // slot; "Material" alone gives no names.
    refs.names_.assign(segments.begin() + 1, segments.end());
    return refs;
}

StringVector XMLElement::GetStringVector() const
{
    StringVector result;
    // Only "string" children are read, and other children are skipped; a null handle yields an
    // empty vector.
    for (XMLElement child = GetChild("string"); child; child = child.GetNext("string"))
        result.push_back(child.GetAttribute("value"));
    return result;
}

VariantVector XMLElement::GetVariantVector() const
{
    return GetVariantVectorAtDepth(0);
}

VariantMap XMLElement::GetVariantMap() const
{
    return GetVariantMapAtDepth(0);
}

Variant XMLElement::GetVariantAtDepth(unsigned depth) const
{
    return GetVariantValueAtDepth(Variant::GetTypeFromName(GetAttribute("type")), depth);
}

Variant XMLElement::GetVariantValueAtDepth(VariantType type, unsigned depth) const
{
    switch (type)
    {
    case VAR_RESOURCEREF:
        return GetResourceRef();
    case VAR_RESOURCEREFLIST:
        return GetResourceRefList();
    case VAR_VARIANTVECTOR:
        // Depth grows only on entering a vector or map. A map holding a vector holding a map reads
        // them at depths 0, 1 and 2.
        return GetVariantVectorAtDepth(depth + 1);
    case VAR_VARIANTMAP:
        return GetVariantMapAtDepth(depth + 1);
    case VAR_STRINGVECTOR:
        return GetStringVector();
    default:
    {
        Variant value;
        value.FromString(type, GetAttribute("value"));
        return value;
    }
    }
}

VariantVector XMLElement::GetVariantVectorAtDepth(unsigned depth) const
{
    VariantVector result;
    // A container reached at depth 65 reads as empty, so at most 65 nested levels keep their
    // content.
    if (depth > maxVariantDepth)
        return result;
    for (XMLElement child = GetChild("variant"); child; child = child.GetNext("variant"))
        result.push_back(child.GetVariantAtDepth(depth));
    return result;
}

VariantMap XMLElement::GetVariantMapAtDepth(unsigned depth) const
{
    VariantMap result;
    if (depth > maxVariantDepth)
        return result;
    for (XMLElement child = GetChild("variant"); child; child = child.GetNext("variant"))
        result[StringHash(child.GetUInt("hash"))] = child.GetVariantAtDepth(depth);
    return result;
}

} // namespace Urho3D
