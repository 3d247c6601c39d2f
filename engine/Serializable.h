#pragma once
// An object whose state is the attribute table registered for its type in the Context.
// Binary saving writes every file attribute's value in table order without type bytes;
// XML saving writes one "attribute" element per file attribute, leaving out values equal
// to their default unless the class saves defaults. Enum attributes are written by name.

#include "engine/AttributeInfo.h"
#include "engine/Object.h"

namespace Urho3D
{

class Serializer;
class XMLElement;
class XMLTextWriter;

class Serializable : public Object
{
    URHO3D_OBJECT(Serializable, Object)

public:
    explicit Serializable(Context* context) : Object(context) {}

    // The type's table, or an empty one when nothing is registered.
    const Vector<AttributeInfo>& GetAttributes() const;
    Variant GetAttribute(unsigned index) const;
    Variant GetAttribute(const String& name) const;
    Variant GetAttributeDefault(unsigned index) const;
    // False for an unknown attribute or a value of another type.
    bool SetAttribute(unsigned index, const Variant& value);
    bool SetAttribute(const String& name, const Variant& value);

    // Whether XML keeps attributes that equal their default.
    virtual bool SaveDefaultAttributes() const { return false; }
    virtual bool Save(Serializer& dest) const;
    virtual bool SaveXML(XMLElement& dest) const;
    // The "attribute" elements SaveXML(XMLElement&) of this class adds, written as children of
    // the element whose start tag the writer holds open. contentOpen tells whether that
    // element's content is open; the first element written opens it and sets the flag.
    void WriteXMLAttributes(XMLTextWriter& xml, bool& contentOpen) const;
    // Reads the "attribute" children of the element: names and enum names match
    // case-insensitively; unknown names and unknown enum names are skipped; attributes not
    // named keep their values. False only for a null element.
    virtual bool LoadXML(const XMLElement& source);
    // Hook for work that needs a complete set of attributes, run by whoever finished setting
    // them (a loader, after all of an object's attributes); the base does nothing.
    virtual void ApplyAttributes() {}
};

} // namespace Urho3D
