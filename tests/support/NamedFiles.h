// The main of the small test programs that write generated files into the folder named by their
// one argument (fuzz seeds, the sample scene in its encodings).
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kit_test
{

struct NamedFile
{
    const char* name;
    std::string bytes;
};

// 0 when every file was written into the folder argv[1]; 2 on a wrong command line, 1 when a
// file cannot be written.
inline int WriteNamedFiles(int argc, char** argv, const std::vector<NamedFile>& files)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const NamedFile& file : files)
    {
        std::ofstream out(std::string(argv[1]) + "/" + file.name, std::ios::binary);
        out << file.bytes;
        if (!out)
            return 1;
    }
    return 0;
}

} // namespace kit_test
