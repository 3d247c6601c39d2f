// Language files: any file loads or is refused without harm, and a language name never leads
// a localizer out of its folder. The input is a language name, a newline, then the file.

#include "FuzzInput.h"

#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/Localizer.h"
#include "foundation/TranslationTable.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace kit;

namespace
{

// The language file lives in memory, behind a path the loader can open like any file: a disk
// write per input would slow the run down many times.
class MemoryFile
{
public:
    MemoryFile() : descriptor_(::memfd_create("language-file", 0))
    {
        FUZZ_CHECK(descriptor_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    ~MemoryFile() { ::close(descriptor_); }

    // The path of a file that now holds the bytes.
    static const std::string& Holding(const std::string& bytes)
    {
        static const MemoryFile file;
        FUZZ_CHECK(::ftruncate(file.descriptor_, 0) == 0);
        FUZZ_CHECK(::pwrite(file.descriptor_, bytes.data(), bytes.size(), 0) ==
                   static_cast<ssize_t>(bytes.size()));
        return file.path_;
    }

private:
    int descriptor_;
    std::string path_;
};

void CheckFileFor(const std::string& language)
{
    Localizer localizer;
    localizer.SetFolder("/nonexistent/family");
    localizer.SetPrefix("P");
    const std::string path = localizer.FileFor(language.c_str()).ConstChars();
    FUZZ_CHECK(path.empty() || (path.starts_with("/nonexistent/family/P-") &&
                                path.find("/..") == std::string::npos &&
                                KitPath::FolderPart(path.c_str()) == "/nonexistent/family"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const std::string language = input.TakeText('\n').c_str();
    const std::string file = input.Rest();
    CheckFileFor(language);

    const std::string& path = MemoryFile::Holding(file);
    TranslationTable* table = TranslationTable::Load(language.c_str(), path.c_str());
    if (table)
    {
        TranslationTable::Lookup(table, "greeting", nullptr);
        TranslationTable::Holds(table, language.c_str());
        KitDelete(table);
    }
    return 0;
}
