// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for binary values carried in text.
// Every operation returns a count, or -1 for a bad length, too small a buffer or a character
// outside the alphabet.
#pragma once

namespace kit
{

class KitString;

namespace FbxBase64
{
// Decodes length characters; the first "=" ends the input. Needs length a multiple of 4 and
// capacity >= length x 3 / 4. Bytes written before a bad character stay in the buffer.
int Decode(const char* text, int length, unsigned char* out, int capacity);
int DecodeString(const char* text, unsigned char* out, int capacity);
// Writes 4 x ceil(length / 3) characters and no terminator. Needs capacity >= 4 and
// capacity >= (4 x length + 8) / 3.
int Encode(const void* data, int length, char* out, int capacity);
// Sets result to the encoded text, or empties it when nothing is encoded.
int EncodeToString(const void* data, int length, KitString& result);
} // namespace FbxBase64

} // namespace kit
