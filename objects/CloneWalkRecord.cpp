/*
 * Matches resolves the implementation class by name, then compares four properties in turn and
 * stops at the first that fails.
 */
#include "objects/CloneWalkRecord.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxObject.h"

#include <cstring>

namespace kit
{

namespace
{

// The name is looked up again only after the registry changes. While no class of that name is
// registered, Get gives null and every object is rejected.
const ClassByName kImplementation("FbxImplementation");

bool Accepts(const KitString& wanted, const FbxObject& object, const char* propertyName)
{
    // "*" passes without looking at the property, so an object lacking that property still passes.
    if (std::strcmp(wanted.ConstChars(), "*") == 0)
        return true;
    const PropertyRef property = object.LookupProperty(propertyName, true);
    return property.Exists() && property.ValueAsString() == wanted;
}

} // namespace

CloneWalkRecord::CloneWalkRecord(const char* renderApi, const char* renderApiVersion,
                                 const char* shaderLanguage, const char* shaderLanguageVersion)
    : renderApi_(renderApi), renderApiVersion_(renderApiVersion), shaderLanguage_(shaderLanguage),
      shaderLanguageVersion_(shaderLanguageVersion)
{
}

bool CloneWalkRecord::Matches(const FbxObject* object) const
{
    const ClassRef implementation = kImplementation.Get();
    // The null class is tested before IsA, which would also give false for it.
    if (!object || implementation.IsNull() || !object->RuntimeClassIsA(implementation))
        return false;
    return Accepts(shaderLanguage_, *object, "ShaderLanguage") &&
           Accepts(shaderLanguageVersion_, *object, "ShaderLanguageVersion") &&
           Accepts(renderApi_, *object, "RenderAPI") &&
           Accepts(renderApiVersion_, *object, "RenderAPIVersion");
}

} // namespace kit
