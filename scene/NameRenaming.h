// The text operations behind the renaming strategies. Object names read from files carry
// reversible clash tags: "_ncl1_<n>" (or a trailing "(<n>)") marks the n-th clash of a name,
// "_ncl2_ul<mask>lu<mask>" the letters whose case was changed (bit i: character i, i < 32).
// Escapes spell a byte as "FBXASC" and three decimal digits, or a UTF-16 unit as "FBXCHR" and
// five hexadecimal digits. Each operation replaces the text in place and returns whether it
// changed anything. Names come from files: any bytes, any length.
#pragma once

#include "foundation/KitString.h"

#include <cstdint>

namespace kit
{

namespace NameRenaming
{

// The tags a renaming appends: a clash count, and the letter-case masks.
constexpr const char kClashTag[] = "_ncl1_";
constexpr const char kCaseTag[] = "_ncl2_";

// Appends "_ncl1_" and the count; always true.
bool AppendClashCount(KitString& text, int32_t count);
// Cuts a first-clash suffix ("_ncl1_<n>", or a trailing "(<digits>)" with what follows it);
// case tags after it are kept.
bool StripClashCount(KitString& text);
// Applies the case tags to the characters before them and cuts them off.
bool ApplyCaseTags(KitString& text);
// When text differs from the reference only in letter case, makes it the reference followed
// by the tags that turn the reference back into text; texts of other lengths stay.
bool MakeCaseTags(KitString& text, const KitString& reference);

// Escapes every byte that is not an ASCII letter or digit nor one of the allowed characters;
// with firstMustBeLetter, a first byte that is a digit is escaped too.
bool EscapeBytes(KitString& text, bool firstMustBeLetter, const char* allowed);
// The same on the UTF-16 units of a UTF-8 text (a first unit may be a letter of any script),
// with "FBXCHR" escapes; with narrow, EscapeBytes.
bool EscapeWide(KitString& text, bool firstMustBeLetter, const char* allowed, bool narrow);
// Undoes the "FBXASC" escapes, or when there are none the "FBXCHR" ones. A tag whose digits
// are missing, are no digits or name no character (0, or beyond a byte or a UTF-16 unit)
// stays as it is.
bool UnescapeCodes(KitString& text);

// The text after the first "::" (the class prefix a file puts before a name), else the whole
// text; null gives the empty text.
KitString CleanName(const char* name);

} // namespace NameRenaming

} // namespace kit
