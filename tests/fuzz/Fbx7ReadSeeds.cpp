// Writes the seeds of the Fbx7Read fuzz target into the folder given: the fixture writers'
// sample scene (every kind of object the reader knows a little of) as binary 7400, binary 7500
// in both byte orders, ASCII, and protected by the target's password.

#include "../fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace kit_test;

namespace
{

std::string Ascii()
{
    AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    WriteSampleScene(file);
    return file.Text();
}

std::string Protected()
{
    BinaryFbxWriter file;
    file.EncryptedHeaderExtension(7400, "Kestrova key 16b").Identity(kFileId, kCreationTime);
    file.Password("s3cret!");
    WriteSampleScene(file);
    return file.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const struct
    {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"scene-7400.fbx", BinaryFile(7400, WriteSampleScene<BinaryFbxWriter>)},
        {"scene-7500.fbx", BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>)},
        {"scene-7500-big-endian.fbx",
         BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>, /*bigEndian*/ true)},
        {"scene-ascii-7400.fbx", Ascii()},
        {"scene-protected-7400.fbx", Protected()},
    };
    for (const auto& seed : seeds)
    {
        std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
        out << seed.bytes;
        if (!out)
            return 1;
    }
    return 0;
}
