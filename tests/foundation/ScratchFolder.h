/*
 * Makes a uniquely named folder with mkdtemp when constructed and deletes it recursively when
 * destroyed; tests build paths inside it with the / operator and create files there with Write.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp replaces the trailing six X characters in place, which is why the pattern is
        // held in a writable std::string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kitXXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~ScratchFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string full = *this / name;
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string path_;
};
