#pragma once
// Reads a whole file into memory, for tests that read fixtures or check what a reader wrote.

#include <fstream>
#include <sstream>
#include <string>

namespace kit_test
{

// The file's bytes; empty when it cannot be opened.
inline std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kit_test
