/*
 * Formats resource references as the attribute text "type name;name…", with the type name looked
 * up on the context.
 */
#include "engine/ResourceRef.h"

#include "engine/Context.h"

namespace Urho3D
{

namespace
{
const String& TypeNameOf(const Context* context, StringHash type)
{
    // A static empty string, so a reference can be returned even when there is no context.
    static const String empty;
    return context ? context->GetTypeName(type) : empty;
}
} // namespace

String ResourceRefText(const Context* context, const ResourceRef& ref)
{
    return TypeNameOf(context, ref.type_) + ";" + ref.name_;
}

String ResourceRefListText(const Context* context, const ResourceRefList& refs)
{
    // With type name "Model" and names {"a", ""}, this gives "Model;a;": an empty slot keeps its
    // separator.
    String text = TypeNameOf(context, refs.type_);
    for (const String& name : refs.names_)
        text += ";" + name;
    return text;
}

} // namespace Urho3D
