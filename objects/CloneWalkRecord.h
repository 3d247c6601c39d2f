// Selects shader implementations by render API and shading language, each with its version;
// "*" in a text accepts any value. Texts compare case-sensitively with the implementation's
// "RenderAPI", "RenderAPIVersion", "ShaderLanguage" and "ShaderLanguageVersion" properties.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FbxObject;

class CloneWalkRecord
{
public:
    CloneWalkRecord(const char* renderApi, const char* renderApiVersion, const char* shaderLanguage,
                    const char* shaderLanguageVersion);
    virtual ~CloneWalkRecord() = default;

    // False for anything that is not an FbxImplementation, and for a text other than "*" whose
    // property is missing or differs.
    virtual bool Matches(const FbxObject* object) const;
    virtual bool Rejects(const FbxObject* object) const { return !Matches(object); }

private:
    KitString renderApi_;
    KitString renderApiVersion_;
    KitString shaderLanguage_;
    KitString shaderLanguageVersion_;
};

} // namespace kit
