/*
 * Each setter encodes a value with EncodeText or EncodeBytes before putting it into fields_. Each
 * getter finds the entry and decodes it through DecodeBlock, which allocates one byte more than
 * the encoded length so a terminator always fits. The typed getters parse the decoded text, while
 * GetFieldBytes keeps the raw bytes. IsOfClass reads the class field and matches the name against
 * each ":"-separated part.
 */
#include "foundation/FbxMessage.h"

#include "foundation/FbxBase64.h"
#include "foundation/KitMemory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace kit
{

namespace
{

// The leading integer of a text as atoi reads it, saturated instead of undefined on overflow.
int LeadingInt(const char* text)
{
    // strtoll saturates at the long long range and the clamp narrows it to int. For example,
    // "3000000000" gives INT_MAX, "12abc" gives 12, and a text with no digits gives 0.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// A decimal number read under the C locale, whatever the process locale is.
double LeadingDouble(const char* text)
{
    // The locale is made once, on first use, and kept for the whole process. If newlocale fails,
    // strtod under the process locale is used.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

// Decodes a field value into a KitMalloc block of the value's length + 1 bytes.
unsigned char* DecodeBlock(const char* value, int& count)
{
    size_t length = std::strlen(value);
    // Keeps the length within int range for the int-based decoder.
    if (length > size_t(INT_MAX) - 1)
        return nullptr;
    // Four characters decode to at most three bytes, so length + 1 bytes always holds the decoded
    // bytes plus the terminator set below.
    auto* block = static_cast<unsigned char*>(KitMalloc(length + 1));
    if (!block)
        return nullptr;
    // An empty value gives zero bytes, which is what Decode would also return.
    count = length == 0 ? 0 : FbxBase64::Decode(value, int(length), block, int(length));
    if (count < 0)
    {
        KitFree(block);
        return nullptr;
    }
    // The terminator lets DecodeText read the block as a C string.
    block[count] = 0;
    return block;
}

} // namespace

FbxMessage::FbxMessage(const char* classChain)
{
    SetField(kClassField, classChain);
}

FbxMessage* FbxMessage::Create(const char* classChain)
{
    return KitNew<FbxMessage>(classChain);
}

void FbxMessage::Dispose()
{
    KitDelete(this);
}

void FbxMessage::SetField(const char* name, const char* text)
{
    KitString value;
    // A null text is stored as an empty text, one NUL byte, not as an absent field.
    EncodeText(text, value);
    fields_.Put(name, value);
}

void FbxMessage::SetFieldBytes(const char* name, const void* bytes, int count)
{
    KitString value;
    // Null bytes or a count of 0 or less store an empty value, which decodes to zero bytes.
    EncodeBytes(bytes, count, value);
    fields_.Put(name, value);
}

bool FbxMessage::GetField(const char* name, KitString& text) const
{
    const auto* entry = fields_.Find(name);
    if (!entry)
        return false;
    DecodeText(entry->second, text);
    return true;
}

bool FbxMessage::GetFieldInt(const char* name, int& value) const
{
    KitString text;
    if (!GetField(name, text))
        return false;
    // A field holding no number still returns true, with value 0.
    value = LeadingInt(text);
    return true;
}

bool FbxMessage::GetFieldDouble(const char* name, double& value) const
{
    KitString text;
    if (!GetField(name, text))
        return false;
    value = LeadingDouble(text);
    return true;
}

bool FbxMessage::GetFieldBool(const char* name, bool& value) const
{
    KitString text;
    if (!GetField(name, text))
        return false;
    // Any other text, such as "True" or "1", gives false but still returns true.
    value = std::strcmp(text, "true") == 0;
    return true;
}

bool FbxMessage::GetFieldBytes(const char* name, unsigned char*& block, int& count) const
{
    const auto* entry = fields_.Find(name);
    if (!entry)
        return false;
    int decoded = 0;
    // This decodes the stored value directly, so zero bytes inside the data are kept; GetField
    // would stop at them.
    unsigned char* bytes = DecodeBlock(entry->second, decoded);
    if (!bytes)
        return false;
    block = bytes;
    count = decoded;
    return true;
}

bool FbxMessage::IsOfClass(const char* name) const
{
    if (!name)
        return false;
    KitString chain;
    if (!GetField(kClassField, chain))
        return false;
    size_t nameLength = std::strlen(name);
    const char* part = chain.ConstChars();
    for (;;)
    {
        const char* colon = std::strchr(part, ':');
        size_t partLength = colon ? size_t(colon - part) : std::strlen(part);
        // For example, the chain "FbxLogMsg:Warning" matches "FbxLogMsg" and "Warning", but not
        // "Warn".
        if (partLength == nameLength && std::memcmp(part, name, nameLength) == 0)
            return true;
        if (!colon)
            break;
        part = colon + 1;
    }
    // The whole chain matches too, for example "FbxLogMsg:Warning" itself.
    return chain == name;
}

void FbxMessage::EncodeText(const char* text, KitString& result)
{
    text = text ? text : "";
    size_t length = std::strlen(text);
    // Above this limit the doubled length could overflow int, so the text is stored as an empty
    // value.
    if (length >= size_t(INT_MAX) / 2)
    {
        result = KitString();
        return;
    }
    // length + 1 includes the terminator, so an empty text is stored as one NUL byte rather than
    // as an empty value.
    EncodeBytes(text, int(length + 1), result);
}

void FbxMessage::EncodeBytes(const void* bytes, int count, KitString& result)
{
    if (!bytes || count <= 0 || count >= INT_MAX / 2)
    {
        result = KitString();
        return;
    }
    FbxBase64::EncodeToString(bytes, count, result);
}

bool FbxMessage::DecodeText(const char* value, KitString& text)
{
    int count = 0;
    unsigned char* block = DecodeBlock(value ? value : "", count);
    if (!block)
    {
        // A value that is not Base64 leaves text empty rather than unchanged.
        text = KitString();
        return false;
    }
    text = reinterpret_cast<const char*>(block);
    KitFree(block);
    return true;
}

} // namespace kit
