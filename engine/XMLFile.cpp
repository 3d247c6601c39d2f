#include "engine/XMLFile.h"

#include "engine/SafeText.h"
#include "engine/Serializer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace Urho3D
{

namespace
{

// Indentation stops growing at this depth: deeper elements are written at it, so a deep
// hierarchy's text grows with its element count, not with the square of its depth. The
// loader ignores the whitespace.
constexpr unsigned maxIndentDepth = 64;

// The document's text on its way to the destination, gathered in chunks of a fixed size so
// that it is never held whole. After the first failed write nothing more is written.
class ChunkedTextWriter
{
public:
    explicit ChunkedTextWriter(Serializer& dest) : dest_(dest) { chunk_.reserve(chunkSize); }

    void Put(char c)
    {
        if (chunk_.size() == chunkSize)
            Flush();
        chunk_.push_back(c);
    }

    void Put(const char* text, std::size_t size)
    {
        while (size)
        {
            if (chunk_.size() == chunkSize)
                Flush();
            const std::size_t part = std::min(size, chunkSize - chunk_.size());
            chunk_.insert(chunk_.end(), text, text + part);
            text += part;
            size -= part;
        }
    }

    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const String& text) { Put(text.data(), text.size()); }

    // Writes what is left; false when any part did not reach the destination.
    bool Finish()
    {
        Flush();
        return ok_;
    }

private:
    static constexpr std::size_t chunkSize = 64 * 1024;

    void Flush()
    {
        if (ok_ && !chunk_.empty())
            ok_ = dest_.Write(chunk_.data(), chunk_.size()) == chunk_.size();
        chunk_.clear();
    }

    Serializer& dest_;
    PODVector<char> chunk_;
    bool ok_ = true;
};

// Escapes as the engine's writer does: the markup characters by name, LF and CR as decimal
// references, everything else XML carries unchanged (UTF-8 too). A TAB in an attribute value is
// a reference as well, since a reader turns a literal one into a blank (and a resource name
// would then name another file). A character XML cannot carry, such as another control byte,
// and invalid UTF-8 become U+FFFD, so that any XML reader takes the file.
void PutEscaped(ChunkedTextWriter& out, const char* text, bool attribute)
{
    const auto plain = [attribute](unsigned char c)
    {
        return (c >= 0x20 || (c == '\t' && !attribute)) && c < 0x80 && c != '&' && c != '<' &&
               c != '>' && (c != '"' || !attribute);
    };
    const char* run = text;
    for (;;)
    {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (plain(c))
        {
            ++text;
            continue;
        }
        // The bytes the character takes, for one that is replaced.
        unsigned length = 1;
        if (c >= 0x80)
        {
            const Utf8Character character = DecodeUtf8(text);
            if (character.valid && IsXmlCharacter(character.code))
            {
                text += character.length;
                continue;
            }
            length = character.length;
        }
        out.Put(run, static_cast<std::size_t>(text - run));
        if (!c)
            return;
        switch (c)
        {
        case '&':
            out.Put("&amp;");
            break;
        case '<':
            out.Put("&lt;");
            break;
        case '>':
            out.Put("&gt;");
            break;
        case '"':
            out.Put("&quot;");
            break;
        case '\t':
            out.Put("&#9;");
            break;
        case '\n':
            out.Put("&#10;");
            break;
        case '\r':
            out.Put("&#13;");
            break;
        default:
            out.Put(kReplacementCharacter, sizeof kReplacementCharacter - 1);
        }
        text += length;
        run = text;
    }
}

// The indentation of every depth, made once per document: a line's indentation is one piece of
// it, not one piece per level.
class Indentation
{
public:
    explicit Indentation(const String& unit) : unit_(unit.size())
    {
        deepest_.reserve(unit.size() * maxIndentDepth);
        for (unsigned i = 0; i < maxIndentDepth; ++i)
            deepest_ += unit;
    }

    void Put(ChunkedTextWriter& out, unsigned depth) const
    {
        out.Put(deepest_.data(), unit_ * std::min(depth, maxIndentDepth));
    }

private:
    std::size_t unit_;
    String deepest_;
};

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
bool PutNodeStart(ChunkedTextWriter& out, const pugi::xml_node& node,
                  const Indentation& indentation, unsigned depth)
{
    indentation.Put(out, depth);
    if (IsText(node))
    {
        PutEscaped(out, node.value(), false);
        out.Put('\n');
        return false;
    }
    out.Put('<');
    out.Put(node.name());
    for (const pugi::xml_attribute& attribute : node.attributes())
    {
        out.Put(' ');
        out.Put(attribute.name());
        out.Put("=\"", 2);
        PutEscaped(out, attribute.value(), true);
        out.Put('"');
    }
    if (!node.first_child())
    {
        out.Put(" />\n", 4);
        return false;
    }
    if (HasOnlyText(node))
    {
        out.Put('>');
        for (const pugi::xml_node& child : node.children())
            PutEscaped(out, child.value(), false);
        out.Put("</", 2);
        out.Put(node.name());
        out.Put(">\n", 2);
        return false;
    }
    out.Put(">\n", 2);
    return true;
}

void PutNodeEnd(ChunkedTextWriter& out, const pugi::xml_node& node, const Indentation& indentation,
                unsigned depth)
{
    indentation.Put(out, depth);
    out.Put("</", 2);
    out.Put(node.name());
    out.Put(">\n", 2);
}

// Streams the whole document, walked without recursion (element depth is unbounded).
bool WriteDocument(const pugi::xml_document& document, const String& unit, Serializer& dest)
{
    const Indentation indentation(unit);
    ChunkedTextWriter out(dest);
    out.Put("<?xml version=\"1.0\"?>\n");
    pugi::xml_node node = document.first_child();
    unsigned depth = 0;
    while (node)
    {
        const bool writable = node.type() == pugi::node_element || IsText(node);
        if (writable && PutNodeStart(out, node, indentation, depth))
        {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling())
        {
            node = node.parent();
            if (node.type() == pugi::node_document)
                return out.Finish();
            --depth;
            PutNodeEnd(out, node, indentation, depth);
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
    if (!result || !document_->first_child())
    {
        document_->reset();
        return false;
    }
    return true;
}

} // namespace Urho3D
