/*
 * Builds ASCII FBX text in text_, while a stack of open records tracks for each its value count,
 * whether its "{" block is open and any pending array elements. Values go on the record's own line
 * until a child, a Line or End seals it; sealing opens the block and first writes the pending "a:"
 * line. End closes with "}" when the record was sealed and otherwise just ends the line, so
 * Begin("Model").Int(42).End() gives "Model: 42".
 */
#include "support/AsciiFbxWriter.h"

#include "foundation/FbxBase64.h"
#include "foundation/KitString.h"

#include <cstdio>
#include <stdexcept>

namespace kit_test
{

AsciiFbxWriter::AsciiFbxWriter(const std::string& version, const std::string& product)
{
    text_ = "; " + product + " " + version + " project file\n";
}

AsciiFbxWriter& AsciiFbxWriter::Begin(const std::string& name)
{
    if (!open_.empty())
        Seal(open_.back());
    // Indent is taken before the push, so a top-level record gets no tabs.
    text_ += Indent() + name + ":";
    open_.push_back({0, false, {}, false});
    return *this;
}

void AsciiFbxWriter::Seal(OpenRecord& record)
{
    if (record.sealed)
        return;
    record.sealed = true;
    text_ += " {\n";
    if (record.hasArray)
        text_ += Indent() + "a: " + record.arrayElements + "\n";
}

AsciiFbxWriter& AsciiFbxWriter::End()
{
    OpenRecord& record = open_.back();
    // A record holding an array gets a block even with no children, so that its "a:" line is
    // written.
    if (record.hasArray)
        Seal(record);
    bool block = record.sealed;
    open_.pop_back();
    // The record is popped first, so the closing brace lines up with its name.
    text_ += block ? Indent() + "}\n" : "\n";
    return *this;
}

void AsciiFbxWriter::AddValue(const std::string& text)
{
    if (open_.empty() || open_.back().sealed)
        throw std::logic_error("values go to an open record before its children");
    // The first value follows the colon after a space, and later ones follow ", ".
    text_ += (open_.back().values++ ? ", " : " ") + text;
}

AsciiFbxWriter& AsciiFbxWriter::Int(int64_t value)
{
    AddValue(std::to_string(value));
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::Double(double value)
{
    char text[64];
    // 17 significant digits let a reader get the same double back.
    std::snprintf(text, sizeof text, "%.17g", value);
    AddValue(text);
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::String(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("&quot;") : c == '\n' ? "&lf;" : c == '\r' ? "&cr;" : std::string(1, c);
    AddValue(quoted + "\"");
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::Raw(const std::string& bytes)
{
    kit::KitString encoded;
    kit::FbxBase64::EncodeToString(bytes.data(), int(bytes.size()), encoded);
    AddValue("\"" + std::string(encoded.ConstChars()) + "\"");
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::HeaderExtension(int32_t fbxVersion, int32_t headerVersion)
{
    Begin("FBXHeaderExtension");
    Begin("FBXHeaderVersion").Int(headerVersion).End();
    Begin("FBXVersion").Int(fbxVersion).End();
    return End();
}

AsciiFbxWriter& AsciiFbxWriter::Token(const std::string& text)
{
    AddValue(text);
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::ArrayOfTokens(size_t count, const std::string& elements)
{
    AddValue("*" + std::to_string(count));
    open_.back().arrayElements = elements;
    open_.back().hasArray = true;
    return *this;
}

AsciiFbxWriter& AsciiFbxWriter::Line(const std::string& text)
{
    if (!open_.empty())
        Seal(open_.back());
    text_ += Indent() + text + "\n";
    return *this;
}

} // namespace kit_test
