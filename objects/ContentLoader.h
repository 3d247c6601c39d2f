// The off-loader of object content that a document may hold: it writes an object's bulk content
// out and releases it, and reads it back. Objects reach it through FbxObject::ContentPeripheral.
#pragma once

namespace kit
{

class FbxObject;

class ContentLoader
{
public:
    virtual ~ContentLoader() = default;
    // True when the content was written out and released.
    virtual bool UnloadContent(FbxObject* object) = 0;
    // True when the content was read back.
    virtual bool LoadContent(FbxObject* object) = 0;
};

} // namespace kit
