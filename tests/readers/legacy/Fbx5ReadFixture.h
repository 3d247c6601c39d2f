#pragma once
// Reads files made by the fixture writers through a 5.x reader into a fresh scene. A test body
// writes its records through either writer, so that one body covers the binary and the ASCII
// form; the file's version (2000, 3000, 5000, 5800 ...) says which layout the reader expects.

#include "Fbx6ReadFixture.h"
#include "readers/legacy/Fbx5Reader.h"
#include "scene/FbxNode.h"
#include "support/WriterValues.h"

#include <functional>

namespace kit_test
{

// "5.8.0" for 5800.
inline std::string VersionText(int32_t version)
{
    return std::to_string(version / 1000) + "." + std::to_string(version % 1000 / 100) + "." +
           std::to_string(version % 100);
}

// A file of the version whose first section holds what fill writes; binary files end with a
// footer, and each extra fill makes one more section after it (binary only: an ASCII file has
// one section).
template <class Fill>
std::string Fbx5File(Encoding encoding, int32_t version, Fill fill,
                     const std::vector<std::function<void(BinaryFbxWriter&)>>& extra = {})
{
    if (encoding == Encoding::Ascii)
    {
        AsciiFbxWriter writer(VersionText(version));
        writer.HeaderExtension(version);
        fill(writer);
        return writer.Text();
    }
    BinaryFbxWriter::Options options;
    options.version = uint32_t(version);
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(version);
    writer.Identity(kFileId, kCreationTime);
    fill(writer);
    for (const auto& section : extra)
    {
        writer.NewSection(version);
        writer.Identity(kFileId, kCreationTime);
        section(writer);
    }
    return writer.Finish(true, version);
}

// A model record named "Model::<name>"; the caller writes its fields and ends it.
template <class Writer> Writer& BeginModel(Writer& writer, const std::string& name)
{
    return writer.Begin("Model").String(name, "Model");
}

// An old-layout null model of the name.
template <class Writer> void NullModel(Writer& w, const std::string& name)
{
    BeginModel(w, name);
    Field(w, "Type", "Null");
    w.End();
}

// A channel block with a default value and linear keys (time in seconds, value).
template <class Writer>
void Channel(Writer& writer, const std::string& name, double defaultValue,
             const std::vector<std::pair<double, double>>& keys = {},
             const std::function<void(Writer&)>& children = nullptr)
{
    writer.Begin("Channel").String(name);
    Field(writer, "Default", defaultValue);
    if (!keys.empty())
    {
        Field(writer, "KeyVer", 4005);
        Field(writer, "KeyCount", int32_t(keys.size()));
        writer.Begin("Key");
        for (const auto& [seconds, value] : keys)
            Letter(writer.Long(int64_t(seconds * 46186158000.0)).Double(value), 'L');
        writer.End();
    }
    if (children)
        children(writer);
    writer.End();
}

// What the channel defaults the tests write give a node: translation (1, 2, 3), visibility 0.5.
inline void ExpectChannelDefaults(kit::FbxNode& node)
{
    const kit::double3 translation = node.lclTranslation.ValueAsDouble3();
    EXPECT_EQ(translation.v[0], 1.0);
    EXPECT_EQ(translation.v[1], 2.0);
    EXPECT_EQ(translation.v[2], 3.0);
    EXPECT_EQ(node.visibility.ValueAsDouble(), 0.5);
}

} // namespace kit_test

class Fbx5ReadTest : public LegacyReadTest<kit::Fbx5Reader>
{
protected:
    template <class Fill> std::string File(int32_t version, Fill fill)
    {
        return kit_test::Fbx5File(GetParam(), version, fill);
    }
    // A fresh reader; false when the open fails.
    bool Open(const std::string& bytes) { return FreshReader(bytes).OpenPath(path.c_str()); }
    // Opens, loads the read options and reads into the scene; the result of the read.
    bool Read(const std::string& bytes)
    {
        if (!Open(bytes))
            return false;
        reader->LoadReadOptions(true);
        return reader->ReadInto(scene);
    }
    template <class Fill> bool ReadFile(int32_t version, Fill fill)
    {
        return Read(File(version, fill));
    }
    // Opens and pre-reads the file, lets the caller change the take records as an importer's
    // user would, then reads.
    template <class Fill, class Edit> bool ReadEdited(int32_t version, Fill fill, Edit edit)
    {
        if (!Open(File(version, fill)) || !reader->LoadReadOptions(true))
            return false;
        edit(*reader->TakeInfos());
        return reader->ReadInto(scene);
    }
    kit::FbxNode* Node(const char* name) { return scene->FindNodeNamed(name); }
};

#define FBX5_ENCODINGS(Suite) LEGACY_READ_ENCODINGS(Suite)
