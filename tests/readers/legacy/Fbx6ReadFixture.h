#pragma once
// Reads files made by the fixture writers through a 6.x reader into a fresh document or scene,
// and writes the records of a 6.x file (definitions, objects, property blocks) through either
// writer, so that one test body covers the binary and the ASCII form.

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFileFixture.h"
#include "foundation/ScratchFolder.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "readers/legacy/Fbx6Reader.h"
#include "scene/FbxScene.h"
#include "support/AsciiFbxWriter.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit_test
{

// The two encodings of a 6100 file.
enum class Encoding
{
    Binary,
    Ascii,
};

inline const char* EncodingName(Encoding encoding)
{
    return encoding == Encoding::Binary ? "binary" : "ascii";
}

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

// "Definitions" listing the types in order, each with a count of 1.
template <class Writer> void WriteDefinitions(Writer& writer, const std::vector<std::string>& types)
{
    writer.Begin("Definitions");
    writer.Begin("Version").Int(100).End();
    for (const std::string& type : types)
        writer.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    writer.End();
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

} // namespace kit_test

class Fbx6ReadTest : public ::testing::TestWithParam<kit_test::Encoding>
{
protected:
    void SetUp() override
    {
        manager = kit::FbxObjectManager::MakeManager();
        ASSERT_NE(manager, nullptr);
        importer = kit::FbxImporter::MakeInstance(manager, "");
        ASSERT_NE(importer, nullptr);
        settings = kit::FbxIOSettings::MakeInManager(manager, "IOSRoot");
        importer->AttachIOSettings(settings, false);
        scene = kit::FbxScene::MakeInManager(manager, "scene");
        document = scene;
    }
    void TearDown() override
    {
        reader.reset();
        if (manager)
            manager->DisposeManager();
    }

    // A file in the test's encoding.
    template <class Fill> std::string File(Fill fill)
    {
        return kit_test::Fbx6File(GetParam(), fill);
    }
    // A fresh reader; false when the open fails.
    bool Open(const std::string& bytes, int flags = 2)
    {
        reader.reset();
        reader.reset(new kit::Fbx6Reader(manager, importer, 0, &status));
        path = folder.Write("scene.fbx", bytes);
        return reader->OpenPathWithFlags(path.c_str(), flags);
    }
    // Opens, loads the read options and reads into the document.
    bool Read(const std::string& bytes)
    {
        return Open(bytes) && reader->LoadReadOptions(true) && reader->ReadInto(document);
    }
    template <class Fill> bool ReadFile(Fill fill) { return Read(File(fill)); }
    kit::FbxObject* ObjectNamed(const char* fullName) { return reader->ObjectNamed(fullName); }

    kit::FbxObjectManager* manager = nullptr;
    kit::FbxImporter* importer = nullptr;
    kit::FbxIOSettings* settings = nullptr;
    kit::FbxScene* scene = nullptr;
    kit::FbxDocument* document = nullptr;
    kit::KitStatus status;
    std::unique_ptr<kit::Fbx6Reader> reader;
    ScratchFolder folder;
    std::string path;
};

#define FBX6_ENCODINGS(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Encodings, Suite,                                                                          \
        ::testing::Values(kit_test::Encoding::Binary, kit_test::Encoding::Ascii),                  \
        [](const auto& info) { return kit_test::EncodingName(info.param); })
