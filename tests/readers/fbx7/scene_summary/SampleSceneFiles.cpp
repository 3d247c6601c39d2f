// sample_scene_files <folder>: writes the fixture writers' sample scene into the folder as
// sample_scene_7400.fbx (binary, 32-bit records), sample_scene_7500.fbx (binary, 64-bit
// records) and sample_scene_ascii.fbx (ASCII, 7400), whose summaries must agree.
#include "fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace kit_test;

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: sample_scene_files <folder>\n");
        return 2;
    }
    AsciiFbxWriter ascii("7.4.0");
    ascii.HeaderExtension(7400);
    WriteSampleScene(ascii);
    const struct
    {
        const char* name;
        std::string bytes;
    } files[] = {
        {"sample_scene_7400.fbx", BinaryFile(7400, WriteSampleScene<BinaryFbxWriter>)},
        {"sample_scene_7500.fbx", BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>)},
        {"sample_scene_ascii.fbx", ascii.Text()},
    };
    for (const auto& file : files)
    {
        std::ofstream out(std::string(argv[1]) + "/" + file.name, std::ios::binary);
        out << file.bytes;
        if (!out)
            return 1;
    }
    return 0;
}
