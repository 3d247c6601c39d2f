// deep_chain_file <folder>: writes deep_chain.fbx into the folder, a binary 7400 file whose
// models hang one under the other 20 000 deep, as a hostile file may nest them.
#include "fileio/FieldFileFixture.h"
#include "support/NamedFiles.h"

#include <string>

using namespace kit_test;

int main(int argc, char** argv)
{
    // The chain's length: one model per id, each the child of the one before it.
    constexpr int64_t kDepth = 20000;
    const std::string chain = BinaryFile(7400,
                                         [](BinaryFbxWriter& file)
                                         {
                                             file.Begin("Definitions");
                                             file.Begin("ObjectType").String("Model");
                                             // The record holds an Int, so the count is narrowed
                                             // to 32 bits; 20000 fits.
                                             file.Begin("Count").Int(int32_t(kDepth)).End();
                                             // Closes ObjectType first and then Definitions.
                                             file.End().End();
                                             file.Begin("Objects");
                                             // Ids run from 1 to kDepth, so that every connection
                                             // below can name id - 1 as its parent.
                                             for (int64_t id = 1; id <= kDepth; ++id)
                                                 file.Begin("Model")
                                                     .Long(id)
                                                     .String("link", "Model")
                                                     .String("Null")
                                                     .Begin("Version")
                                                     .Int(232)
                                                     .End()
                                                     .End();
                                             file.End();
                                             file.Begin("Connections");
                                             // Each "OO" connection links model id to model id -
                                             // 1. Model 1 links to id 0, which no model here has,
                                             // so model 1 heads the chain and model 20000 ends it.
                                             for (int64_t id = 1; id <= kDepth; ++id)
                                                 file.Begin("C")
                                                     .String("OO")
                                                     .Long(id)
                                                     .Long(id - 1)
                                                     .End();
                                             file.End();
                                         });
    // The target folder comes from the command line, and WriteNamedFiles' result is the exit code.
    return WriteNamedFiles(argc, argv, {{"deep_chain.fbx", chain}});
}
