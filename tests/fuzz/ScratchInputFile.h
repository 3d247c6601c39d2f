#pragma once
// The file through which a fuzz target hands its input to a reader: one scratch folder for the
// whole run, removed at exit; each input replaces the file in it, with nothing left of the last
// input's extracted media.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScratchInputFile
{
public:
    // The folder is made in the temporary folder under the prefix.
    explicit ScratchInputFile(const char* prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
    }
    ~ScratchInputFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchInputFile(const ScratchInputFile&) = delete;
    ScratchInputFile& operator=(const ScratchInputFile&) = delete;

    // Writes the bytes as the input file; its path.
    std::string Write(const uint8_t* data, size_t size)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_ / "input.fbm", ignored);
        const std::filesystem::path file = folder_ / "input.fbx";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return file.string();
    }

private:
    std::filesystem::path folder_;
};
