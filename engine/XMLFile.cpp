/*
 * Loads and saves XMLFile's pugixml document. Loading copies the source's remaining bytes and
 * parses them; on failure the document is reset, so it is left empty rather than partly filled.
 * Saving walks the document without recursion and hands each element and text node to
 * XMLTextWriter, which does the escaping, indentation and chunked output. ToString does the same
 * walk into a String. CreateRoot and GetRoot give element handles tied to this file.
 */
#include "engine/XMLFile.h"

#include "engine/Serializer.h"
#include "engine/XMLTextWriter.h"

#include <pugixml.hpp>

namespace Urho3D
{

namespace
{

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

// Writes one node's start; returns true when its children follow on their own lines.
bool PutNodeStart(XMLTextWriter& out, const pugi::xml_node& node)
{
    if (IsText(node))
    {
        out.TextLine(node.value());
        return false;
    }
    out.StartTag(node.name());
    for (const pugi::xml_attribute& attribute : node.attributes())
        out.Attribute(attribute.name(), attribute.value());
    if (!node.first_child())
    {
        out.EndEmptyElement();
        return false;
    }
    // An element holding only text is written on one line, as in <name>hello</name>.
    if (HasOnlyText(node))
    {
        out.OpenText();
        for (const pugi::xml_node& child : node.children())
            out.Text(child.value());
        out.CloseText(node.name());
        return false;
    }
    out.OpenContent();
    return true;
}

// Streams the whole document, walked without recursion (element depth is unbounded).
bool WriteDocument(const pugi::xml_document& document, const String& indentation,
                   Serializer& dest)
{
    XMLTextWriter out(dest, indentation);
    pugi::xml_node node = document.first_child();
    while (node)
    {
        // Node kinds other than elements and text are skipped, together with everything under
        // them.
        const bool writable = node.type() == pugi::node_element || IsText(node);
        if (writable && PutNodeStart(out, node))
        {
            node = node.first_child();
            continue;
        }
        // Climbs while there is no next sibling and closes each parent on the way. Every parent
        // reached this way was entered because PutNodeStart returned true, so its OpenContent is
        // matched. Example: root A with a single empty child B writes B, closes A, then reaches
        // the document node and finishes.
        while (node && !node.next_sibling())
        {
            node = node.parent();
            if (node.type() == pugi::node_document)
                return out.Finish();
            out.EndTag(node.name());
        }
        node = node.next_sibling();
    }
    return out.Finish();
}

// Collects the text in memory, for callers that want it as a string.
class StringSerializer : public Serializer
{
public:
    explicit StringSerializer(String& text) : text_(text) {}

    std::size_t Write(const void* data, std::size_t size) override
    {
        text_.append(static_cast<const char*>(data), size);
        return size;
    }

private:
    String& text_;
};

} // namespace

XMLFile::XMLFile(Context* context)
    : Resource(context), document_(std::make_unique<pugi::xml_document>())
{
}

XMLFile::~XMLFile() = default;

bool XMLFile::BeginLoad(Deserializer& source)
{
    // Only the bytes from the current position to the end are read.
    const std::size_t size = source.GetSize() - source.GetPosition();
    if (size == 0)
        return false;
    String buffer(size, '\0');
    // A short read fails the load before anything is parsed.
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
    return WriteDocument(*document_, indentation, dest);
}

bool XMLFile::FromString(const String& text)
{
    if (text.empty())
        return false;
    return Parse(text.data(), text.size());
}

String XMLFile::ToString(const String& indentation) const
{
    String text;
    StringSerializer dest(text);
    // StringSerializer always reports the full size written, so the writer never stops early here.
    WriteDocument(*document_, indentation, dest);
    return text;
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
    // A parse that yields no node counts as a failure, and the reset leaves no partial content.
    if (!result || !document_->first_child())
    {
        document_->reset();
        return false;
    }
    return true;
}

} // namespace Urho3D
