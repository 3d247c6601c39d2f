// A message for people: named text fields, one of which ("FbxMessageClass") holds the class
// chain such as "FbxLogMsg:Warning". Field values are kept as Base64 of their bytes (a text's
// terminator included). Heap messages are made with KitNew and end with Dispose.
#pragma once

#include "foundation/KitString.h"
#include "foundation/KitStringMap.h"

namespace kit
{

class FbxMessage
{
public:
    static constexpr const char* kClassField = "FbxMessageClass";

    FbxMessage() = default;
    // Sets the class chain.
    explicit FbxMessage(const char* classChain);
    FbxMessage(const FbxMessage&) = delete;
    FbxMessage& operator=(const FbxMessage&) = delete;

    // A heap message of the chain; null when memory runs out.
    static FbxMessage* Create(const char* classChain);

    // Destroys the message and releases its block: only for messages made with KitNew.
    virtual void Dispose();
    virtual ~FbxMessage() = default;
    virtual const char* ClassName() const { return "FbxMessage"; }

    // A field that exists keeps its old value.
    void SetField(const char* name, const char* text);
    void SetFieldBytes(const char* name, const void* bytes, int count);

    // False when the field is absent; the text stops at the value's first NUL.
    bool GetField(const char* name, KitString& text) const;
    // Numbers read the way the kit reads them from texts: an integer prefix (0 when none), a
    // C-locale decimal number, and a boolean that is true only for the text "true".
    bool GetFieldInt(const char* name, int& value) const;
    bool GetFieldDouble(const char* name, double& value) const;
    bool GetFieldBool(const char* name, bool& value) const;
    // A new block of decoded length + 1 bytes (the caller releases it with KitFree) and the
    // decoded count; false when the field is absent or memory runs out.
    bool GetFieldBytes(const char* name, unsigned char*& block, int& count) const;

    // True when the chain equals the name or one of its ":"-separated parts does.
    bool IsOfClass(const char* name) const;

    static void EncodeText(const char* text, KitString& result);
    static void EncodeBytes(const void* bytes, int count, KitString& result);
    // The decoded bytes up to their first NUL; false for a value that is not Base64.
    static bool DecodeText(const char* value, KitString& text);

private:
    KitStringMap<KitString> fields_;
};

} // namespace kit
