#pragma once
// Reads back what tests need of a written ".mdl" file.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace converter_test
{

// The triangles the model's index buffers hold (index count / 3 summed); -1 when the file is
// not a model as the engine writes it.
inline int64_t TriangleCountOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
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
        return -1;
    at = 4;
    const uint32_t vertexBuffers = u32();
    for (uint32_t b = 0; ok && b < vertexBuffers; ++b)
    {
        const uint32_t vertices = u32();
        const uint32_t elements = u32();
        uint32_t size = 0;
        for (uint32_t e = 0; e < elements; ++e)
        {
            static const uint32_t typeSizes[] = {4, 4, 8, 12, 16, 4, 4};
            const uint32_t type = u32() & 0xFF;
            size += type < 7 ? typeSizes[type] : 0;
        }
        u32();
        u32();
        at += size_t(vertices) * size;
    }
    const uint32_t indexBuffers = u32();
    int64_t triangles = 0;
    for (uint32_t b = 0; ok && b < indexBuffers; ++b)
    {
        const uint32_t indices = u32();
        const uint32_t indexSize = u32();
        at += size_t(indices) * indexSize;
        triangles += indices / 3;
    }
    return ok && at <= bytes.size() ? triangles : -1;
}

} // namespace converter_test
