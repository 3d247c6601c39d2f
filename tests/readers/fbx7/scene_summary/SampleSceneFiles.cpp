// sample_scene_files <folder>: writes the fixture writers' sample scene into the folder as
// sample_scene_7400.fbx (binary, 32-bit records), sample_scene_7500.fbx (binary, 64-bit
// records) and sample_scene_ascii.fbx (ASCII, 7400), whose summaries must agree.
#include "fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/NamedFiles.h"
#include "support/SampleScene.h"

#include <string>

using namespace kit_test;

int main(int argc, char** argv)
{
    AsciiFbxWriter ascii("7.4.0");
    ascii.HeaderExtension(7400);
    WriteSampleScene(ascii);
    return WriteNamedFiles(argc, argv, {
        {"sample_scene_7400.fbx", BinaryFile(7400, WriteSampleScene<BinaryFbxWriter>)},
        {"sample_scene_7500.fbx", BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>)},
        {"sample_scene_ascii.fbx", ascii.Text()},
    });
}
