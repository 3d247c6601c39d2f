// The driver of the fuzz targets in the normal build: runs the target once on every file
// named on the command line or found under a folder named there (the seeds and the saved
// crashers), and once on an empty input. Each input sits in a buffer of exactly its size, so
// the sanitizers report a read past its end. Folders that do not exist are skipped.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> ListInputs(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path named = argv[i];
        std::error_code error;
        if (fs::is_directory(named, error))
        {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(named))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        }
        else if (fs::is_regular_file(named, error))
            inputs.push_back(named);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

void Run(const std::string& bytes)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<fs::path> inputs = ListInputs(argc, argv);
    Run(std::string());
    for (const fs::path& input : inputs)
    {
        // Named before it runs, so a crash shows which input caused it.
        std::fprintf(stderr, "%s\n", input.c_str());
        std::ifstream file(input, std::ios::binary);
        Run(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    std::printf("replayed %zu inputs\n", inputs.size() + 1);
    return 0;
}
