#pragma once
// Reads back what tests need of a written ".mdl" file.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace converter_test
{

struct ModelFileContent
{
    // Whether the file is a model as the engine writes it; nothing else is set otherwise.
    bool valid = false;
    // Index count / 3, summed over the index buffers.
    int64_t triangles = 0;
    // The first UV set (U, V as stored) of every vertex of every vertex buffer, in order.
    std::vector<std::pair<float, float>> uvs;
};

inline ModelFileContent ReadModelFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    ModelFileContent content;
    size_t at = 0;
    bool ok = true;
    const auto u32 = [&]() -> uint32_t
    {
        uint32_t value = 0;
        if (at + 4 > bytes.size())
        {
            ok = false;
            return 0;
        }
        std::memcpy(&value, &bytes[at], 4);
        at += 4;
        return value;
    };
    if (bytes.size() < 4 || std::string(bytes.data(), 4) != "UMD2")
        return content;
    at = 4;
    const uint32_t vertexBuffers = u32();
    for (uint32_t b = 0; ok && b < vertexBuffers; ++b)
    {
        const uint32_t vertices = u32();
        const uint32_t elements = u32();
        uint32_t size = 0;
        int64_t uvOffset = -1;
        for (uint32_t e = 0; e < elements; ++e)
        {
            // type | semantic << 8 | index << 16; the first UV set is a Vector2 of semantic 4.
            static const uint32_t typeSizes[] = {4, 4, 8, 12, 16, 4, 4};
            const uint32_t descriptor = u32();
            const uint32_t type = descriptor & 0xFF;
            if (descriptor == (2u | 4u << 8) && uvOffset < 0)
                uvOffset = size;
            size += type < 7 ? typeSizes[type] : 0;
        }
        u32();
        u32();
        for (uint32_t v = 0; uvOffset >= 0 && v < vertices; ++v)
        {
            const size_t uv = at + size_t(v) * size + size_t(uvOffset);
            if (uv + 8 > bytes.size())
                return content;
            float pair[2];
            std::memcpy(pair, &bytes[uv], sizeof pair);
            content.uvs.emplace_back(pair[0], pair[1]);
        }
        at += size_t(vertices) * size;
    }
    const uint32_t indexBuffers = u32();
    for (uint32_t b = 0; ok && b < indexBuffers; ++b)
    {
        const uint32_t indices = u32();
        const uint32_t indexSize = u32();
        at += size_t(indices) * indexSize;
        content.triangles += indices / 3;
    }
    content.valid = ok && at <= bytes.size();
    if (!content.valid)
        content = ModelFileContent();
    return content;
}

// The triangles the model's index buffers hold; -1 when the file is not a model as the engine
// writes it.
inline int64_t TriangleCountOf(const std::string& path)
{
    const ModelFileContent content = ReadModelFile(path);
    return content.valid ? content.triangles : -1;
}

} // namespace converter_test
