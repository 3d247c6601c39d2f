#include "foundation/TranslationTable.h"

#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{

namespace
{

// No network, no entity substitution, no external DTD; problems are reported by the result,
// not printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const char* Text(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

bool IsTextPart(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
           node->type == XML_ENTITY_REF_NODE;
}

// The text of the run of text nodes that starts at first, as the file spells it: text in
// full and an entity reference as written ("&name;"), so no entity's replacement text ever
// reaches a table. The parser substitutes none; libxml2's attribute getters would.
std::string LiteralText(const xmlNode* first)
{
    std::string text;
    for (const xmlNode* node = first; node && IsTextPart(node); node = node->next)
    {
        if (node->type == XML_ENTITY_REF_NODE)
            text.append("&").append(Text(node->name)).append(";");
        else if (node->content)
            text += Text(node->content);
    }
    return text;
}

// The attribute written on the element (a DTD's default values do not count), in the
// namespace given or, for null, in none.
const xmlAttr* FindAttribute(const xmlNode* node, const char* name, const xmlChar* space)
{
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
    {
        const bool inSpace =
            space ? attribute->ns && xmlStrEqual(attribute->ns->href, space) : !attribute->ns;
        if (inSpace && xmlStrEqual(attribute->name, Xml(name)))
            return attribute;
    }
    return nullptr;
}

// An attribute value as written in the file, "" when the attribute is absent.
class Attribute
{
public:
    Attribute(const xmlNode* node, const char* name) { Read(FindAttribute(node, name, nullptr)); }
    // The xml:lang attribute.
    explicit Attribute(const xmlNode* node)
    {
        Read(FindAttribute(node, "lang", XML_XML_NAMESPACE));
    }

    bool IsEmpty() const { return value_.empty(); }
    bool Equals(const char* text) const
    {
        return present_ && xmlStrcasecmp(Xml(value_.c_str()), Xml(text)) == 0;
    }
    const char* Value() const { return value_.c_str(); }

private:
    void Read(const xmlAttr* attribute)
    {
        present_ = attribute != nullptr;
        if (attribute)
            value_ = LiteralText(attribute->children);
    }

    bool present_ = false;
    std::string value_;
};

bool NameIs(const xmlNode* node, const char* name)
{
    return xmlStrcasecmp(node->name, Xml(name)) == 0;
}

// The text an element starts with; false when it starts with no text.
bool LeadingText(const xmlNode* node, std::string& text)
{
    text = LiteralText(node->children);
    return node->children && IsTextPart(node->children);
}

// The id and source text of the unit being read; they carry over from one element to the next.
struct UnitState
{
    KitString id;
    KitString source;
};

// Applies the rule of one element; false when the element and everything in it are skipped.
bool ReadXliffNode(xmlNode* node, UnitState& state, TranslationTable& table)
{
    const char* language = table.Language();
    if (NameIs(node, "file"))
    {
        Attribute sourceLanguage(node, "source-language");
        Attribute targetLanguage(node, "target-language");
        return sourceLanguage.Equals("en") &&
               (targetLanguage.IsEmpty() || targetLanguage.Equals(language));
    }
    if (NameIs(node, "trans-unit"))
    {
        Attribute id(node, "id");
        state.id = id.Value();
    }
    else if (NameIs(node, "source"))
    {
        Attribute lang(node);
        std::string text;
        const bool hasText = LeadingText(node, text);
        if (!lang.IsEmpty() && !lang.Equals("en"))
            state.source = KitString();
        else if (hasText)
            state.source = text.c_str();
    }
    else if (NameIs(node, "target"))
    {
        Attribute lang(node);
        std::string text;
        const bool hasText = LeadingText(node, text);
        if ((!state.id.IsEmptyText() || !state.source.IsEmptyText()) &&
            (lang.IsEmpty() || lang.Equals(language)) && hasText)
            table.AddUnit(state.id, state.source, text.c_str());
    }
    return true;
}

// Visits the elements in document order without recursion, so the file's depth costs no stack.
void ReadXliff(xmlDoc* document, TranslationTable& table)
{
    UnitState state;
    xmlNode* node = xmlDocGetRootElement(document);
    while (node)
    {
        bool descend = node->type == XML_ELEMENT_NODE && ReadXliffNode(node, state, table);
        if (descend && node->children)
        {
            node = node->children;
            continue;
        }
        while (!node->next)
        {
            node = node->parent;
            if (!node || node->type != XML_ELEMENT_NODE)
                return;
        }
        node = node->next;
    }
}

xmlDoc* ParseRegularFile(const char* path)
{
    std::string system;
    if (!path || !KitPath::SystemPath(path, system))
        return nullptr;
    // Non-blocking, so that a FIFO in the folder cannot stall the open.
    int descriptor = ::open(system.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    xmlDoc* document = nullptr;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        document = xmlReadFd(descriptor, system.c_str(), nullptr, kParseOptions);
    ::close(descriptor);
    return document;
}

} // namespace

TranslationTable* TranslationTable::Load(const char* language, const char* path)
{
    xmlDoc* document = ParseRegularFile(path);
    if (!document)
        return nullptr;
    TranslationTable* table = KitNew<TranslationTable>(language);
    if (table)
        ReadXliff(document, *table);
    xmlFreeDoc(document);
    return table;
}

const char* TranslationTable::Lookup(const TranslationTable* table, const char* text,
                                     const char* defaultText)
{
    if (table && text && *text)
    {
        const auto* unit = table->units_.Find(text);
        if (unit)
            return unit->second;
    }
    return defaultText ? defaultText : text;
}

bool TranslationTable::Holds(const TranslationTable* table, const char* text)
{
    return table && text && *text && table->units_.Find(text);
}

void TranslationTable::AddUnit(const char* id, const char* source, const char* target)
{
    const char* key = id && *id ? id : source;
    if (key && *key)
        units_.Put(key, KitString(target));
}

} // namespace kit
