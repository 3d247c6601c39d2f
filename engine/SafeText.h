#pragma once
// Text on its way out of the program, checked as UTF-8: names from the input reach the XML
// files and the console, and must not break either. An invalid sequence (a stray continuation
// byte, a cut or overlong form, a surrogate, a code point past U+10FFFF) becomes one U+FFFD per
// maximal invalid part, as Unicode recommends. XML 1.0 carries TAB, LF, CR and every character
// from U+0020 on except U+FFFE and U+FFFF; a console line carries no control character.

#include "engine/Containers.h"

namespace Urho3D
{

// U+FFFD in UTF-8.
inline constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// One character of UTF-8 text: its code point and byte length (1 to 4); for an invalid
// sequence, valid is false, the code point U+FFFD and the length that of the invalid part (at
// least 1).
struct Utf8Character
{
    char32_t code;
    unsigned length;
    bool valid;
};

// Decodes the character at text. It reads no byte past one that cannot continue the
// character, so a NUL-terminated text is never overrun.
Utf8Character DecodeUtf8(const char* text);

bool IsXmlCharacter(char32_t code);

// The text with every character XML 1.0 cannot carry, and every invalid sequence, replaced by
// U+FFFD.
String XmlSafeText(const String& text);

// The text as one line for a terminal: the control characters (C0, DEL, C1), the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and the line and
// paragraph separators (U+2028, U+2029) written as escapes (\t, \n, \r, \x1b, \u009b,
// \u202e ...), and invalid sequences replaced by U+FFFD, so that a name quoted in a message can
// neither break the line, nor make it read otherwise than it is, nor command the terminal.
String ConsoleLine(const String& text);

} // namespace Urho3D
