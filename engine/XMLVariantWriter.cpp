/*
 * Streams a Variant straight into an XMLTextWriter in the layout that XMLElement's setters build
 * in a document, with no document nodes in between. A vector, map or string vector that has
 * entries opens content, writes each entry as its own element and closes with the caller's element
 * name. Every other value, including an empty container, becomes an attribute-only element ending
 * in " />". Nesting goes through WriteXMLVariant recursively.
 */
#include "engine/XMLVariantWriter.h"

#include "engine/StringUtils.h"
#include "engine/Variant.h"
#include "engine/XMLTextWriter.h"

namespace Urho3D
{

void WriteXMLVariantValue(XMLTextWriter& xml, const char* element, const Variant& value,
                          const Context* context)
{
    switch (value.GetType())
    {
    case VAR_RESOURCEREF:
        xml.Attribute("value", ResourceRefText(context, value.GetResourceRef()));
        break;
    case VAR_RESOURCEREFLIST:
        xml.Attribute("value", ResourceRefListText(context, value.GetResourceRefList()));
        break;
    case VAR_STRINGVECTOR:
    {
        const StringVector& strings = value.GetStringVector();
        // An empty container falls through to " />". With no children, it reads back as an empty
        // container.
        if (strings.empty())
            break;
        xml.OpenContent();
        for (const String& text : strings)
        {
            xml.StartTag("string");
            xml.Attribute("value", text);
            xml.EndEmptyElement();
        }
        xml.EndTag(element);
        return;
    }
    case VAR_VARIANTVECTOR:
    {
        const VariantVector& elements = value.GetVariantVector();
        if (elements.empty())
            break;
        xml.OpenContent();
        for (const Variant& child : elements)
        {
            xml.StartTag("variant");
            // Each entry is named "variant", so the recursive call closes it with "</variant>".
            WriteXMLVariant(xml, "variant", child, context);
        }
        xml.EndTag(element);
        return;
    }
    case VAR_VARIANTMAP:
    {
        const VariantMap& entries = value.GetVariantMap();
        if (entries.empty())
            break;
        xml.OpenContent();
        for (const auto& [key, child] : entries)
        {
            xml.StartTag("variant");
            xml.Attribute("hash", UIntToText(key.Value()));
            WriteXMLVariant(xml, "variant", child, context);
        }
        xml.EndTag(element);
        return;
    }
    default:
        xml.Attribute("value", value.ToString());
    }
    xml.EndEmptyElement();
}

void WriteXMLVariant(XMLTextWriter& xml, const char* element, const Variant& value,
                     const Context* context)
{
    xml.Attribute("type", value.GetTypeName());
    WriteXMLVariantValue(xml, element, value, context);
}

} // namespace Urho3D
