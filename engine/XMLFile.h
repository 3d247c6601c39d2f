#pragma once
// An XML document as an engine resource, parsed with pugixml's default options: no DTD
// processing, only the predefined and numeric character entities, comments and the
// declaration dropped, several top-level elements allowed (text between them is dropped).
// Saving writes the engine's layout: declaration line, one element per line indented by the
// given text per level (up to 64 levels; deeper elements keep that indentation), " />" for
// empty elements, LF line ends. In attribute values and text, characters XML 1.0 cannot carry
// and invalid UTF-8 are written as U+FFFD, so the file is always well-formed; TAB, LF and CR in
// attribute values are character references, so that they read back as written. The text goes
// to the destination in chunks as it is made.

#include "engine/Resource.h"
#include "engine/XMLElement.h"

#include <memory>

namespace pugi
{
class xml_document;
}

namespace Urho3D
{

class XMLFile : public Resource
{
    URHO3D_OBJECT(XMLFile, Resource)

public:
    explicit XMLFile(Context* context);
    ~XMLFile() override;

    // Fails for an empty source and for text that does not parse.
    bool BeginLoad(Deserializer& source) override;
    bool Save(Serializer& dest) const override;
    bool Save(Serializer& dest, const String& indentation) const;

    // Parses text held in memory; fails for empty text or text without any element.
    bool FromString(const String& text);
    String ToString(const String& indentation = "\t") const;

    // Replaces the document by one root element of that name.
    XMLElement CreateRoot(const String& name);
    // The document's first node; with a name, only when the first node has that name.
    XMLElement GetRoot(const String& name = String());

    pugi::xml_document* GetDocument() const { return document_.get(); }

private:
    bool Parse(const char* data, std::size_t size);

    std::unique_ptr<pugi::xml_document> document_;
};

} // namespace Urho3D
