#pragma once
// A Variant written through an XMLTextWriter in the forms XMLElement::SetVariant and
// SetVariantValue give it in a document: a "value" attribute, or child elements for string
// vectors ("string"), variant vectors and maps ("variant", each naming its type). Both finish the
// element whose start tag the caller has written (with any attributes of its own): " />" when
// nothing follows as content, else the children and the end tag of `element`. Resource
// references name their type through the context (none: empty type names).

namespace Urho3D
{

class Context;
class Variant;
class XMLTextWriter;

// The value alone, as SetVariantValue writes it.
void WriteXMLVariantValue(XMLTextWriter& xml, const char* element, const Variant& value,
                          const Context* context);
// A "type" attribute with the type's name, then the value, as SetVariant writes it.
void WriteXMLVariant(XMLTextWriter& xml, const char* element, const Variant& value,
                     const Context* context);

} // namespace Urho3D
