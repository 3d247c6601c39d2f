// Reading a large file through BufferedFileStream: in blocks of several sizes, and line by line
// (the ASCII reader's way). Throughput is reported in bytes per second; the file is made once
// in the temporary folder and removed at exit.
#include "foundation/BufferedFileStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using kit::BufferedFileStream;

constexpr int64_t kFileBytes = 64 << 20;

// A 64 MB text of short lines shaped like an ASCII scene's number arrays.
struct LargeFile
{
    LargeFile()
    {
        char pattern[] = "/tmp/kestrova-bench-XXXXXX";
        int descriptor = mkstemp(pattern);
        path = pattern;
        FILE* file = fdopen(descriptor, "wb");
        std::string line = "\t\t\t-0.125000,1.500000,2.750000,-3.000000,4.062500,5.500000\n";
        for (int64_t written = 0; written < kFileBytes; written += int64_t(line.size()))
            std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
    ~LargeFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& FilePath()
{
    static LargeFile file;
    return file.path;
}

void BM_ReadBlocks(benchmark::State& state)
{
    std::vector<unsigned char> block(static_cast<size_t>(state.range(0)));
    int64_t total = 0;
    for (auto _ : state)
    {
        BufferedFileStream stream;
        stream.SetCapacity(BufferedFileStream::kMaxCapacity);
        if (!stream.OpenPath(FilePath().c_str(), 1, true))
        {
            state.SkipWithError("cannot open the file");
            return;
        }
        uint64_t got;
        while ((got = stream.ReadBytes(block.data(), block.size())) > 0)
            total += int64_t(got);
        stream.CloseFile();
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadBlocks)
    ->Arg(16)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ReadLines(benchmark::State& state)
{
    char line[1024];
    int64_t total = 0;
    for (auto _ : state)
    {
        BufferedFileStream stream;
        if (!stream.OpenPath(FilePath().c_str(), 1, false))
        {
            state.SkipWithError("cannot open the file");
            return;
        }
        while (stream.ReadText(line, sizeof line, false))
            total += int64_t(std::char_traits<char>::length(line));
        stream.CloseFile();
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// The same lines through the C library alone, as the yardstick for the line reader.
void BM_ReadLinesWithFgets(benchmark::State& state)
{
    char line[1024];
    int64_t total = 0;
    for (auto _ : state)
    {
        FILE* file = std::fopen(FilePath().c_str(), "rb");
        while (std::fgets(line, sizeof line, file))
            total += int64_t(std::char_traits<char>::length(line));
        std::fclose(file);
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadLinesWithFgets)->Unit(benchmark::kMillisecond);

} // namespace
