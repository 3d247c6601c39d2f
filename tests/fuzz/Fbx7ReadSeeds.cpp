// Writes the seeds of the Fbx7Read fuzz target into the folder given: the fixture writers'
// sample scene (every kind of object the reader knows a little of) as binary 7400, binary 7500
// in both byte orders, ASCII, and protected by the target's password.

#include "../fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/NamedFiles.h"
#include "support/SampleScene.h"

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

} // namespace

int main(int argc, char** argv)
{
    return WriteNamedFiles(argc, argv, {
        {"scene-7400.fbx", BinaryFile(7400, WriteSampleScene<BinaryFbxWriter>)},
        {"scene-7500.fbx", BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>)},
        {"scene-7500-big-endian.fbx",
         BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>, /*bigEndian*/ true)},
        {"scene-ascii-7400.fbx", Ascii()},
        {"scene-protected-7400.fbx", LockedFile("s3cret!", WriteSampleScene<BinaryFbxWriter>)},
    });
}
