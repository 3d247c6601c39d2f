#pragma once
// XML text in the engine's layout, written as the caller walks its elements, without a
// document in between: the declaration line, one element per line indented by the given text
// per level (up to 64 levels; deeper lines keep that indentation), " />" for an element without
// content, LF line ends. Attribute values and text are escaped as XMLFile describes and end at a
// NUL, as C strings do. The text goes to the destination in chunks as it is made; after the
// first failed write nothing more is written. The caller gives the structure: each StartTag is
// followed by its attributes, then closed by EndEmptyElement, by OpenContent ... EndTag, or by
// OpenText ... CloseText.

#include "engine/Serializer.h"

#include <cstring>
#include <memory>

namespace Urho3D
{

class XMLTextWriter
{
public:
    // Writes the declaration line; indentation is the text of one level.
    XMLTextWriter(Serializer& dest, const String& indentation);
    XMLTextWriter(const XMLTextWriter&) = delete;
    XMLTextWriter& operator=(const XMLTextWriter&) = delete;

    // "<name" on a line of its own at the current depth.
    void StartTag(const char* name);
    // ' name="value"'.
    void Attribute(const char* name, const char* value);
    void Attribute(const char* name, const String& value) { Attribute(name, value.c_str()); }
    // " />": the element has no content.
    void EndEmptyElement() { Put(" />\n", 4); }
    // ">": the element's children follow on lines of their own, one level deeper.
    void OpenContent();
    // "</name>" on a line of its own, back at the element's depth.
    void EndTag(const char* name);
    // ">": the element's content is text on the same line, given by Text, then CloseText.
    void OpenText() { Put('>'); }
    void Text(const char* text);
    void CloseText(const char* name);
    // A line of text among elements, at the current depth.
    void TextLine(const char* text);

    // Writes what is left; false when any part did not reach the destination.
    bool Finish();

private:
    static constexpr std::size_t chunkSize = 64 * 1024;

    void Put(char c)
    {
        if (used_ == chunkSize)
            Flush();
        chunk_[used_++] = c;
    }

    void Put(const char* text, std::size_t size)
    {
        if (size <= chunkSize - used_)
        {
            std::memcpy(chunk_.get() + used_, text, size);
            used_ += size;
        }
        else
            PutInParts(text, size);
    }

    void Put(const char* text) { Put(text, std::strlen(text)); }
    void PutInParts(const char* text, std::size_t size);
    // plain tells, for every byte, whether it stands for itself.
    void PutEscaped(const char* text, const bool* plain);
    void PutIndentation();
    void Flush();

    Serializer& dest_;
    std::unique_ptr<char[]> chunk_;
    std::size_t used_ = 0;
    bool ok_ = true;
    // The indentation of the deepest indented level, made once: a line's indentation is one
    // piece of it, not one piece per level.
    String deepestIndentation_;
    std::size_t indentationUnit_;
    unsigned depth_ = 0;
};

} // namespace Urho3D
