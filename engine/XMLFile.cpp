#include "engine/XMLFile.h"

#include <pugixml.hpp>

#include <cstdio>

namespace Urho3D
{

namespace
{

// Escapes as the engine's writer does: the markup characters by name, control bytes other
// than TAB as two-digit decimal references, everything else (bytes >= 0x80 too) unchanged.
void AppendEscaped(String& out, const char* text, bool attribute)
{
    for (const char* p = text; *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += '"';
            break;
        default:
            if (c < 0x20 && c != '\t')
            {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#%02u;", static_cast<unsigned>(c));
                out += reference;
            }
            else
                out += static_cast<char>(c);
        }
    }
}

void AppendIndent(String& out, const String& indentation, unsigned depth)
{
    for (unsigned i = 0; i < depth; ++i)
        out += indentation;
}

bool IsText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool HasOnlyText(const pugi::xml_node& node)
{
    for (const pugi::xml_node& child : node.children())
    {
        if (!IsText(child))
            return false;
    }
    return true;
}

// Writes one node's opening line; returns true when its children follow on their own lines.
bool AppendNodeStart(String& out, const pugi::xml_node& node, const String& indentation,
                     unsigned depth)
{
    AppendIndent(out, indentation, depth);
    if (IsText(node))
    {
        AppendEscaped(out, node.value(), false);
        out += '\n';
        return false;
    }
    out += '<';
    out += node.name();
    for (const pugi::xml_attribute& attribute : node.attributes())
    {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        AppendEscaped(out, attribute.value(), true);
        out += '"';
    }
    if (!node.first_child())
    {
        out += " />\n";
        return false;
    }
    if (HasOnlyText(node))
    {
        out += '>';
        for (const pugi::xml_node& child : node.children())
            AppendEscaped(out, child.value(), false);
        out += "</";
        out += node.name();
        out += ">\n";
        return false;
    }
    out += ">\n";
    return true;
}

void AppendNodeEnd(String& out, const pugi::xml_node& node, const String& indentation,
                   unsigned depth)
{
    AppendIndent(out, indentation, depth);
    out += "</";
    out += node.name();
    out += ">\n";
}

// The whole document as text, walked without recursion (element depth is unbounded).
String WriteDocument(const pugi::xml_document& document, const String& indentation)
{
    String out = "<?xml version=\"1.0\"?>\n";
    pugi::xml_node node = document.first_child();
    unsigned depth = 0;
    while (node)
    {
        const bool writable = node.type() == pugi::node_element || IsText(node);
        if (writable && AppendNodeStart(out, node, indentation, depth))
        {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling())
        {
            node = node.parent();
            if (node.type() == pugi::node_document)
                return out;
            --depth;
            AppendNodeEnd(out, node, indentation, depth);
        }
        node = node.next_sibling();
    }
    return out;
}

} // namespace

XMLFile::XMLFile(Context* context)
    : Resource(context), document_(std::make_unique<pugi::xml_document>())
{
}

XMLFile::~XMLFile() = default;

bool XMLFile::BeginLoad(Deserializer& source)
{
    const std::size_t size = source.GetSize() - source.GetPosition();
    if (size == 0)
        return false;
    String buffer(size, '\0');
    if (source.Read(buffer.data(), size) != size)
        return false;
    return Parse(buffer.data(), buffer.size());
}

bool XMLFile::Save(Serializer& dest) const
{
    return Save(dest, "\t");
}

bool XMLFile::Save(Serializer& dest, const String& indentation) const
{
    const String text = WriteDocument(*document_, indentation);
    return dest.Write(text.data(), text.size()) == text.size();
}

bool XMLFile::FromString(const String& text)
{
    if (text.empty())
        return false;
    return Parse(text.data(), text.size());
}

String XMLFile::ToString(const String& indentation) const
{
    return WriteDocument(*document_, indentation);
}

XMLElement XMLFile::CreateRoot(const String& name)
{
    document_->reset();
    pugi::xml_node root = document_->append_child(name.c_str());
    return XMLElement(this, root.internal_object());
}

XMLElement XMLFile::GetRoot(const String& name)
{
    pugi::xml_node root = document_->first_child();
    if (!root || (!name.empty() && name != root.name()))
        return XMLElement();
    return XMLElement(this, root.internal_object());
}

bool XMLFile::Parse(const char* data, std::size_t size)
{
    document_->reset();
    const pugi::xml_parse_result result = document_->load_buffer(data, size);
    if (!result || !document_->first_child())
    {
        document_->reset();
        return false;
    }
    return true;
}

} // namespace Urho3D
