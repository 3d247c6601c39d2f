/*
 * Defines the TypeInfo constructor and chain walk, and the root Object type info, whose null base
 * ends every chain.
 */
#include "engine/Object.h"

namespace Urho3D
{

TypeInfo::TypeInfo(const char* typeName, const TypeInfo* baseTypeInfo)
    : type_(typeName), typeName_(typeName), baseTypeInfo_(baseTypeInfo)
{
}

bool TypeInfo::IsTypeOf(StringHash type) const
{
    // Matches the type itself or any of its bases.
    for (const TypeInfo* info = this; info; info = info->baseTypeInfo_)
    {
        if (info->type_ == type)
            return true;
    }
    return false;
}

const TypeInfo* Object::GetTypeInfoStatic()
{
    static const TypeInfo info("Object", nullptr);
    return &info;
}

} // namespace Urho3D
