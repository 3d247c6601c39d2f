// The shared FBX fixtures as EXPECTED.tsv lists them, and whole-file reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kit_test
{

struct FixtureFile
{
    std::string name;
    int32_t version;
    bool binary;
    // Whether the reference reader reads it (one file is broken on purpose).
    bool readable;
};

inline std::vector<FixtureFile> FixtureFiles()
{
    std::vector<FixtureFile> fixtures;
    std::ifstream table(std::string(KESTROVA_FIXTURES) + "/EXPECTED.tsv");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string name, encoding, bytes, reader;
        int32_t version = 0;
        fields >> name >> version >> encoding >> bytes >> reader;
        fixtures.push_back({name, version, encoding == "binary", reader == "ok"});
    }
    return fixtures;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(KESTROVA_FIXTURES) + "/" + name;
}

} // namespace kit_test
