#pragma once
// Reads files made by the fixture writer through a 7.x reader into a fresh document, and
// writes the records of a 7.x file: documents, definitions, objects with their property blocks
// and connections.

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFileFixture.h"
#include "foundation/ScratchFolder.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "readers/fbx7/Fbx7Reader.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"
#include "support/FbxDefinitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit_test
{

// A "P" record: name, type, label, flags; the values follow through the writer.
inline BinaryFbxWriter& BeginP(BinaryFbxWriter& writer, const std::string& name,
                               const std::string& type, const std::string& label,
                               const std::string& flags)
{
    return writer.Begin("P").String(name).String(type).String(label).String(flags);
}

// An object record's values: id, "Class::name" and subtype; its block is the caller's.
inline BinaryFbxWriter& BeginObject(BinaryFbxWriter& writer, const std::string& type,
                                    int64_t id, const std::string& name,
                                    const std::string& className, const std::string& subType)
{
    return writer.Begin(type).Long(id).String(name, className).String(subType);
}

inline void Connect(BinaryFbxWriter& writer, const std::string& kind, int64_t source,
                    int64_t destination, const std::string& property = "")
{
    writer.Begin("C").String(kind).Long(source).Long(destination);
    if (!property.empty())
        writer.String(property);
    writer.End();
}

// A 7400 file holding one object (id 42, type "Foo", subtype "Bar"), its first section locked
// by the password when one is given.
inline std::string OneObjectFile(const std::string& password = "")
{
    BinaryFbxWriter writer;
    writer.HeaderExtension(7400);
    writer.Identity(kFileId, kCreationTime);
    if (!password.empty())
        writer.Password(password);
    WriteDefinitions(writer, {"Foo"});
    writer.Begin("Objects");
    BeginObject(writer, "Foo", 42, "Thing", "Foo", "Bar");
    writer.Begin("Properties70").End();
    writer.End();
    writer.End();
    return writer.Finish();
}

} // namespace kit_test

class Fbx7ReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = kit::FbxObjectManager::MakeManager();
        ASSERT_NE(manager, nullptr);
        importer = kit::FbxImporter::MakeInstance(manager, "");
        ASSERT_NE(importer, nullptr);
        importer->AttachIOSettings(kit::FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
        document = kit::FbxDocument::MakeInManager(manager, "doc");
    }
    void TearDown() override
    {
        reader.reset();
        if (manager)
            manager->DisposeManager();
    }

    // Opens the bytes as a file through a fresh reader (one that only probes the version, when
    // asked); false when the open fails.
    bool Open(const std::string& bytes, bool versionProbe = false)
    {
        reader.reset();
        reader.reset(new kit::Fbx7Reader(manager, importer, 0, &status));
        if (versionProbe)
            reader->MarkVersionProbe();
        path = folder.Write("scene.fbx", bytes);
        return reader->OpenPath(path.c_str());
    }
    // Opens and reads into the document.
    bool Read(const std::string& bytes)
    {
        return Open(bytes) && reader->ReadInto(document);
    }
    template <class Fill> bool ReadBinary(uint32_t version, Fill fill)
    {
        return Read(kit_test::BinaryFile(version, fill));
    }
    kit::FbxObject* ObjectById(int64_t id) { return reader->State().ObjectById(id); }

    kit::FbxObjectManager* manager = nullptr;
    kit::FbxImporter* importer = nullptr;
    kit::FbxDocument* document = nullptr;
    kit::KitStatus status;
    std::unique_ptr<kit::Fbx7Reader> reader;
    ScratchFolder folder;
    std::string path;
};

// The same, reading into a scene: the rows that need one (deformers, poses, scene settings)
// make their objects.
class Fbx7SceneReadTest : public Fbx7ReadTest
{
protected:
    void SetUp() override
    {
        Fbx7ReadTest::SetUp();
        scene = kit::FbxScene::MakeInManager(manager, "scene");
        ASSERT_NE(scene, nullptr);
        document = scene;
    }

    kit::FbxScene* scene = nullptr;
};
