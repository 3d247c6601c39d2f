#pragma once
// Writes a 7.x file's "Embedding" section: the media files a scene carries inside it, each
// under the name the reader is to write it by.

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test
{

struct EmbeddedFile
{
    std::string name;
    std::string content;
};

template <class Writer> void WriteEmbedding(Writer& writer, const std::vector<EmbeddedFile>& files)
{
    writer.Begin("Embedding");
    for (const EmbeddedFile& file : files)
    {
        writer.Begin("File");
        writer.Begin("Filename").String(file.name).End();
        writer.Begin("Content").Int(int32_t(file.content.size()));
        writer.Begin("BinaryData").Raw(file.content).End();
        writer.End();
        writer.End();
    }
    writer.End();
}

} // namespace kit_test
