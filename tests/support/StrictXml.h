#pragma once
// Reads XML as a strict reader does (libxml2: no recovery, no network, errors kept quiet), for
// the tests that check that what was written is well-formed and holds what it should.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace kit_test
{

struct XmlDocFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
// Null when the XML was not well-formed.
using StrictDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

inline constexpr int kStrictXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

inline StrictDocument ReadStrictXml(const std::string& text)
{
    return StrictDocument(
        xmlReadMemory(text.data(), int(text.size()), "test.xml", nullptr, kStrictXmlOptions));
}

inline StrictDocument ReadStrictXmlFile(const std::string& path)
{
    return StrictDocument(xmlReadFile(path.c_str(), nullptr, kStrictXmlOptions));
}

// The value of the element's XML attribute, empty when it has none.
inline std::string PropertyOf(xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The elements of the name below the element, in document order.
inline void CollectElements(xmlNode* element, const char* name, std::vector<xmlNode*>& found)
{
    for (xmlNode* child = element->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>(name)))
            found.push_back(child);
        CollectElements(child, name, found);
    }
}

} // namespace kit_test
