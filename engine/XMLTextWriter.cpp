#include "engine/XMLTextWriter.h"

#include "engine/SafeText.h"

#include <algorithm>
#include <array>

namespace Urho3D
{

namespace
{

// Indentation stops growing at this depth: deeper elements are written at it, so a deep
// hierarchy's text grows with its element count, not with the square of its depth. The
// loader ignores the whitespace.
constexpr unsigned maxIndentDepth = 64;

// The bytes written as they are: printable ASCII but the markup characters, and TAB in text. A
// TAB in an attribute value is a reference, since a reader turns a literal one into a blank (and
// a resource name would then name another file). Every other byte takes the careful way: NUL
// ends the text, the rest are references or checked as UTF-8.
constexpr std::array<bool, 256> PlainBytes(bool attribute)
{
    std::array<bool, 256> plain{};
    for (unsigned c = 0x20; c < 0x80; ++c)
        plain[c] = c != '&' && c != '<' && c != '>' && (c != '"' || !attribute);
    plain['\t'] = !attribute;
    return plain;
}

constexpr std::array<bool, 256> plainInAttribute = PlainBytes(true);
constexpr std::array<bool, 256> plainInText = PlainBytes(false);

} // namespace

XMLTextWriter::XMLTextWriter(Serializer& dest, const String& indentation)
    : dest_(dest), chunk_(std::make_unique_for_overwrite<char[]>(chunkSize)),
      indentationUnit_(indentation.size())
{
    // Doubled up to the deepest level's length: a document of a few lines makes it too.
    const std::size_t deepest = indentation.size() * maxIndentDepth;
    deepestIndentation_.reserve(deepest);
    deepestIndentation_ = indentation;
    while (!deepestIndentation_.empty() && deepestIndentation_.size() < deepest)
        deepestIndentation_ += deepestIndentation_;
    deepestIndentation_.resize(deepest);
    Put("<?xml version=\"1.0\"?>\n");
}

void XMLTextWriter::StartTag(const char* name)
{
    PutIndentation();
    Put('<');
    Put(name);
}

void XMLTextWriter::Attribute(const char* name, const char* value)
{
    Put(' ');
    Put(name);
    Put("=\"", 2);
    PutEscaped(value, plainInAttribute.data());
    Put('"');
}

void XMLTextWriter::OpenContent()
{
    Put(">\n", 2);
    ++depth_;
}

void XMLTextWriter::EndTag(const char* name)
{
    --depth_;
    PutIndentation();
    Put("</", 2);
    Put(name);
    Put(">\n", 2);
}

void XMLTextWriter::Text(const char* text)
{
    PutEscaped(text, plainInText.data());
}

void XMLTextWriter::CloseText(const char* name)
{
    Put("</", 2);
    Put(name);
    Put(">\n", 2);
}

void XMLTextWriter::TextLine(const char* text)
{
    PutIndentation();
    PutEscaped(text, plainInText.data());
    Put('\n');
}

bool XMLTextWriter::Finish()
{
    Flush();
    return ok_;
}

void XMLTextWriter::PutInParts(const char* text, std::size_t size)
{
    while (size)
    {
        if (used_ == chunkSize)
            Flush();
        const std::size_t part = std::min(size, chunkSize - used_);
        std::memcpy(chunk_.get() + used_, text, part);
        used_ += part;
        text += part;
        size -= part;
    }
}

// The markup characters by name, LF and CR (and TAB in attribute values) as decimal references,
// everything else XML carries unchanged (UTF-8 too). A character XML cannot carry, such as
// another control byte, and invalid UTF-8 become U+FFFD, so that any XML reader takes the file.
void XMLTextWriter::PutEscaped(const char* text, const bool* plain)
{
    const char* run = text;
    for (;;)
    {
        while (plain[static_cast<unsigned char>(*text)])
            ++text;
        const unsigned char c = static_cast<unsigned char>(*text);
        // The bytes the character takes, for one that is replaced.
        unsigned length = 1;
        if (c >= 0x80)
        {
            const Utf8Character character = DecodeUtf8(text);
            if (character.valid && IsXmlCharacter(character.code))
            {
                text += character.length;
                continue;
            }
            length = character.length;
        }
        Put(run, static_cast<std::size_t>(text - run));
        if (!c)
            return;
        switch (c)
        {
        case '&':
            Put("&amp;", 5);
            break;
        case '<':
            Put("&lt;", 4);
            break;
        case '>':
            Put("&gt;", 4);
            break;
        case '"':
            Put("&quot;", 6);
            break;
        case '\t':
            Put("&#9;", 4);
            break;
        case '\n':
            Put("&#10;", 5);
            break;
        case '\r':
            Put("&#13;", 5);
            break;
        default:
            Put(kReplacementCharacter, sizeof kReplacementCharacter - 1);
        }
        text += length;
        run = text;
    }
}

void XMLTextWriter::PutIndentation()
{
    Put(deepestIndentation_.data(), indentationUnit_ * std::min(depth_, maxIndentDepth));
}

void XMLTextWriter::Flush()
{
    if (ok_ && used_)
        ok_ = dest_.Write(chunk_.get(), used_) == used_;
    used_ = 0;
}

} // namespace Urho3D
