// Base64 and the text codecs: decoding any text stays inside the buffer it is given, encoded
// bytes decode back to themselves, and converted text converts the same way twice. The input
// is a capacity, then bytes used as text, as Base64 and as UTF-16.

#include "FuzzInput.h"

#include "foundation/FbxBase64.h"
#include "foundation/KitMemory.h"
#include "foundation/KitString.h"
#include "foundation/TextCodec.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kit;

namespace
{

void CheckBase64(const std::string& bytes, uint16_t capacity)
{
    // Decoding into a buffer of exactly the capacity given.
    std::unique_ptr<unsigned char[]> out(new unsigned char[capacity + 1]);
    const int decoded =
        FbxBase64::Decode(bytes.data(), static_cast<int>(bytes.size()), out.get(), capacity);
    FUZZ_CHECK(decoded <= static_cast<int>(capacity));

    KitString encoded;
    const int length =
        FbxBase64::EncodeToString(bytes.data(), static_cast<int>(bytes.size()), encoded);
    if (bytes.empty())
        return;
    FUZZ_CHECK(length == static_cast<int>((bytes.size() + 2) / 3 * 4));
    std::vector<unsigned char> back(bytes.size() + 2);
    const int backLength =
        FbxBase64::Decode(encoded, length, back.data(), static_cast<int>(back.size()));
    FUZZ_CHECK(backLength == static_cast<int>(bytes.size()));
    FUZZ_CHECK(std::memcmp(back.data(), bytes.data(), bytes.size()) == 0);
}

// A codec result released with KitFree.
template <class Char> struct Owned
{
    Char* text = nullptr;
    ~Owned() { KitFree(text); }
};

size_t Length(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

void CheckUtf8(const std::string& bytes)
{
    const char* text = bytes.c_str();
    Owned<char16_t> wide;
    size_t size = 0;
    TextCodec::Utf8ToUtf16(text, &wide.text, &size);
    FUZZ_CHECK(wide.text && Length(wide.text) < size);
    Owned<char> narrow;
    TextCodec::Utf16ToUtf8(wide.text, &narrow.text, &size);
    FUZZ_CHECK(narrow.text && std::strlen(narrow.text) < size);
    // Malformed input became U+FFFD the first time; the second pass changes nothing.
    Owned<char16_t> wideAgain;
    TextCodec::Utf8ToUtf16(narrow.text, &wideAgain.text);
    Owned<char> narrowAgain;
    TextCodec::Utf16ToUtf8(wideAgain.text, &narrowAgain.text);
    FUZZ_CHECK(std::strcmp(narrowAgain.text, narrow.text) == 0);

    Owned<char> ansi;
    TextCodec::Utf8ToAnsi(text, &ansi.text);
    Owned<char> utf8;
    TextCodec::AnsiToUtf8(text, &utf8.text, &size);
    Owned<char16_t> fromAnsi;
    TextCodec::AnsiToUtf16(text, &fromAnsi.text);
}

void CheckUtf16(const std::string& bytes)
{
    std::vector<char16_t> units(bytes.size() / 2 + 1, u'\0');
    std::memcpy(units.data(), bytes.data(), bytes.size() / 2 * 2);
    Owned<char> narrow;
    size_t size = 0;
    TextCodec::Utf16ToUtf8(units.data(), &narrow.text, &size);
    FUZZ_CHECK(narrow.text && std::strlen(narrow.text) < size);
    Owned<char> ansi;
    TextCodec::Utf16ToAnsi(units.data(), &ansi.text, &size);
    FUZZ_CHECK(ansi.text && std::strlen(ansi.text) < size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint16_t capacity = input.Take<uint16_t>() % 4096;
    const std::string bytes = input.Rest();
    CheckBase64(bytes, capacity);
    CheckUtf8(bytes);
    CheckUtf16(bytes);
    return 0;
}
