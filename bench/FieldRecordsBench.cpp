// The record layer on the array-heavy yardstick file (gen_fbx.py --meshes 500 --polys 3980
// --ngons 40 --keys 60 --depth 5, 100 MB, 366 MB of arrays once decoded): parsing every level
// of the file, decoding every array, on one thread and on several, and reading every value
// through the FieldFile cursor as a reader does. The file is named by
// KESTROVA_BIG_FBX, else bigfiles/big.fbx beside the repository. Rates are MB/s of file bytes
// (parse) or of decoded bytes (decode); peak_MiB is the process's peak resident memory during
// the run (run one benchmark per process for a clean figure).
#include "fileio/FieldArray.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldFile.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldValues.h"
#include "fileio/KitStream.h"
#include "foundation/KitMemory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace kit;

std::string BigFilePath()
{
    if (const char* path = std::getenv("KESTROVA_BIG_FBX"))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles/big.fbx").string();
}

// Peak resident memory: reset at the start of a run, read at its end (Linux).
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// The mapped file and its top level.
struct OpenFile
{
    bool Open(benchmark::State& state)
    {
        if (!stream.OpenCached(BigFilePath().c_str(), 1, true, 8) || !bytes.Load(stream, 0))
        {
            state.SkipWithError(("cannot open " + BigFilePath()).c_str());
            return false;
        }
        const uint8_t* header = bytes.At(0);
        swap = header[22] != 0;
        uint32_t version;
        std::memcpy(&version, header + 23, 4);
        if (swap)
            version = __builtin_bswap32(version);
        width = version >= 7500 ? FieldScope::kWidth64 : FieldScope::kWidth32;
        return true;
    }

    KitStream stream;
    FieldBytes bytes;
    bool swap = false;
    uint32_t width = 0;
};

// Visits every record of every level, depth first, with an explicit stack of positions.
template <class Visit> bool WalkFile(OpenFile& file, Visit&& visit)
{
    FieldScope top(&file.bytes, 27, file.bytes.End(), true, file.swap, file.width);
    if (!top.Parse())
        return false;
    struct Position
    {
        FieldScope* scope;
        int entry;
        int record;
    };
    std::vector<Position> stack{{&top, 0, 0}};
    while (!stack.empty())
    {
        Position& at = stack.back();
        FieldEntry* entry = at.scope->EntryAt(at.entry);
        if (!entry)
        {
            stack.pop_back();
            if (!stack.empty())
                stack.back().scope->DropChild();
            continue;
        }
        if (at.record >= entry->recordCount)
        {
            ++at.entry;
            at.record = 0;
            continue;
        }
        FieldRecord& record = *at.scope->RecordOf(*entry, at.record++);
        visit(*at.scope, record);
        if (record.nestedOffset)
        {
            FieldScope* child = at.scope->OpenChild(record);
            if (!child || !child->Parse())
                return false;
            stack.push_back({child, 0, 0});
        }
    }
    return true;
}

FieldArrayKind KindOf(char letter)
{
    switch (letter)
    {
    case 'd':
        return FieldArrayKind::Double;
    case 'f':
        return FieldArrayKind::Float;
    case 'l':
        return FieldArrayKind::Int64;
    case 'i':
        return FieldArrayKind::Int;
    case 'h':
        return FieldArrayKind::Short;
    default:
        return FieldArrayKind::UChar;
    }
}

void BM_ParseAllRecords(benchmark::State& state)
{
    ResetPeakMemory();
    int64_t bytes = 0;
    int64_t records = 0;
    for (auto _ : state)
    {
        OpenFile file;
        if (!file.Open(state))
            return;
        bool parsed = WalkFile(file, [&](FieldScope&, FieldRecord& record) {
            ++records;
            benchmark::DoNotOptimize(record.valueCount);
        });
        if (!parsed)
        {
            state.SkipWithError("the file does not parse");
            return;
        }
        bytes += int64_t(file.bytes.End());
    }
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["records"] = double(records) / double(state.iterations());
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ParseAllRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decodes every array. Arguments: threads (1 decodes during the walk; more collect the arrays
// first and share them out), and whether each array gets a buffer of its own kept to the end
// (1, as a reader keeps its arrays: the peak holds every array once) or every array of a thread
// reuses one buffer (0: the decode rate without the cost of fresh memory).
void BM_DecodeAllArrays(benchmark::State& state)
{
    ResetPeakMemory();
    const int threads = int(state.range(0));
    const bool keep = state.range(1) != 0;
    int64_t decoded = 0;
    for (auto _ : state)
    {
        OpenFile file;
        if (!file.Open(state))
            return;
        std::vector<BinaryArray> arrays;
        std::vector<void*> kept;
        bool ok = WalkFile(file, [&](FieldScope& scope, FieldRecord& record) {
            FieldValues values = scope.ValuesOf(record);
            for (int i = 0; i < values.Count(); ++i)
            {
                char letter = values.TypeAt(i);
                BinaryArray array;
                if (IsArrayLetter(letter) &&
                    values.BinaryArrayAt(i, KindOf(letter), &array) == ArrayStatus::Decoded)
                    arrays.push_back(array);
            }
        });
        if (keep)
            for (const BinaryArray& array : arrays)
                kept.push_back(KitMalloc(array.DecodedBytes()));
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        auto decodeShare = [&] {
            std::vector<uint8_t> scratch;
            for (size_t i; (i = next++) < arrays.size();)
            {
                void* destination = nullptr;
                if (keep)
                {
                    destination = kept[i];
                }
                else
                {
                    if (scratch.size() < arrays[i].DecodedBytes())
                        scratch.resize(arrays[i].DecodedBytes());
                    destination = scratch.data();
                }
                if (!destination || arrays[i].DecodeInto(destination) != ArrayStatus::Decoded)
                    failed = true;
            }
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(decodeShare);
        decodeShare();
        for (std::thread& worker : workers)
            worker.join();
        for (void* buffer : kept)
            KitFree(buffer);
        if (!ok || failed)
        {
            state.SkipWithError("the file does not decode");
            return;
        }
        for (const BinaryArray& array : arrays)
            decoded += int64_t(array.DecodedBytes());
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(decoded) / 1e6, benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_DecodeAllArrays)
    ->ArgNames({"threads", "keep"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reads every value of every record through the FieldFile cursor, as a reader does: texts in
// place, numbers as doubles, arrays decoded into one reused caller buffer.
int64_t ReadLevel(FieldFile& file, std::vector<uint8_t>& buffer)
{
    int64_t values = 0;
    for (int name = 0; name < file.NameCount(); ++name)
    {
        for (int index = 0; file.SelectRecordAt(name, index); ++index)
        {
            for (int left = file.ValuesLeft(); left > 0; --left, ++values)
            {
                char type = file.NextValueType();
                if (!IsArrayLetter(type))
                {
                    if (type == 'S')
                        benchmark::DoNotOptimize(file.NextStringView());
                    else
                        benchmark::DoNotOptimize(file.NextDouble());
                    continue;
                }
                FieldArrayKind kind = KindOf(type);
                int32_t count = file.NextArrayCount(kind);
                size_t bytes = size_t(count) * ArrayElementSize(kind);
                if (buffer.size() < bytes)
                    buffer.resize(bytes);
                if (count == 0 || !file.NextArrayInto(kind, buffer.data(), count))
                    file.NextInt();
            }
            if (file.EnterChildren())
            {
                values += ReadLevel(file, buffer);
                file.LeaveChildren();
            }
        }
    }
    return values;
}

void BM_CursorReadAll(benchmark::State& state)
{
    ResetPeakMemory();
    int64_t bytes = 0;
    int64_t values = 0;
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        KitStatus status;
        // The record width follows the file's version: try the 32-bit form, then the 64-bit one.
        FieldFile narrow(&status, false);
        FieldFile wide(&status, true);
        FieldFile* file = &narrow;
        for (FieldFile* candidate : {&narrow, &wide})
        {
            candidate->SetVersion7Mode(true);
            if (candidate->OpenPath(BigFilePath().c_str(), nullptr, false, true, nullptr))
                break;
            file = &wide;
        }
        if (file->CurrentSection() != 0)
        {
            state.SkipWithError(("cannot open " + BigFilePath()).c_str());
            return;
        }
        values += ReadLevel(*file, buffer);
        if (status.Code() != 0)
        {
            state.SkipWithError(status.MessageText());
            return;
        }
        bytes += int64_t(std::filesystem::file_size(BigFilePath()));
    }
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["values"] = double(values) / double(state.iterations());
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_CursorReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
