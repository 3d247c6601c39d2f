#pragma once
// Reads files made by the fixture writers through a 6.x reader into a fresh document or scene,
// and writes the records of a 6.x file (definitions, objects, property blocks) through either
// writer, so that one test body covers the binary and the ASCII form.

#include "LegacyReadFixture.h"

#include "fileio/FieldFileFixture.h"
#include "objects/FbxDocument.h"
#include "readers/legacy/Fbx6Reader.h"
#include "support/AsciiFbxWriter.h"
#include "support/BinaryFbxWriter.h"
#include "support/FbxDefinitions.h"

#include <string>
#include <vector>

namespace kit_test
{

// A 6100 file in the encoding whose one section holds what fill writes (fill takes either
// writer); binary files end with a footer.
template <class Fill> std::string Fbx6File(Encoding encoding, Fill fill)
{
    if (encoding == Encoding::Ascii)
    {
        AsciiFbxWriter writer("6.1.0");
        writer.HeaderExtension(6100);
        fill(writer);
        return writer.Text();
    }
    BinaryFbxWriter::Options options;
    options.version = 6100;
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(6100);
    writer.Identity(kFileId, kCreationTime);
    fill(writer);
    return writer.Finish();
}

// An object record: full name and subtype; its block is the caller's.
template <class Writer>
Writer& BeginObject(Writer& writer, const std::string& type, const std::string& name,
                    const std::string& subType = "")
{
    return writer.Begin(type).String(name, type).String(subType);
}

// A "Property" record of a "Properties70" block (with its label) or of a "Properties60" block
// (label null); the values follow through the writer.
template <class Writer>
Writer& BeginProperty(Writer& writer, const std::string& name, const std::string& type,
                      const char* label, const std::string& flags)
{
    writer.Begin("Property").String(name).String(type);
    if (label)
        writer.String(label);
    return writer.String(flags);
}

// A "Connect" record: kind, source and destination full names, and the destination's property
// when one is named.
template <class Writer>
void Connect(Writer& writer, const std::string& kind, const std::string& source,
             const std::string& destination, const std::string& property = "")
{
    writer.Begin("Connect").String(kind).String(source).String(destination);
    if (!property.empty())
        writer.String(property);
    writer.End();
}

} // namespace kit_test

class Fbx6ReadTest : public LegacyReadTest<kit::Fbx6Reader>
{
protected:
    void SetUp() override
    {
        LegacyReadTest::SetUp();
        document = scene;
    }

    // A file in the test's encoding.
    template <class Fill> std::string File(Fill fill)
    {
        return kit_test::Fbx6File(GetParam(), fill);
    }
    // A fresh reader; false when the open fails.
    bool Open(const std::string& bytes, int flags = 2)
    {
        return FreshReader(bytes).OpenPathWithFlags(path.c_str(), flags);
    }
    // Opens, loads the read options and reads into the document.
    bool Read(const std::string& bytes)
    {
        return Open(bytes) && reader->LoadReadOptions(true) && reader->ReadInto(document);
    }
    template <class Fill> bool ReadFile(Fill fill) { return Read(File(fill)); }
    kit::FbxObject* ObjectNamed(const char* fullName) { return reader->ObjectNamed(fullName); }

    kit::FbxDocument* document = nullptr;
};

#define FBX6_ENCODINGS(Suite) LEGACY_READ_ENCODINGS(Suite)
