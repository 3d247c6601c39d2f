// Curve keys as a 7.x read meets them, on the object-heavy yardstick file (gen_fbx.py --meshes
// 20000 --polys 20 --keys 10 --depth 8 --variants 50, 120 000 curves): every "AnimationCurve" of
// "Objects" read into one key storage, or each into its own (with the heap it keeps), reported
// per curve; and one curve of 10^6 keys written by this benchmark, reported per key. The yardstick
// file is named by KESTROVA_OBJECTS_FBX, else bigfiles/objects.fbx beside the repository.
#include "animation/AnimKeyCurve.h"
#include "fileio/FieldFile.h"
#include "fileio/KeyCurveReading.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace kit;

std::string ObjectsFilePath()
{
    if (const char* path = std::getenv("KESTROVA_OBJECTS_FBX"))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles/objects.fbx").string();
}

// How a round reads the curves: only entering and leaving their records, all into one storage,
// or each into a storage of its own that stays until the round ends, as an import keeps them.
enum class Storage
{
    None,
    Shared,
    PerCurve,
};

// Reads every curve of the open file's "Objects" as the storage mode says; the number of curves.
int ReadEveryCurve(FieldFile& file, Storage storage, AnimKeyCurve* shared,
                   std::vector<AnimKeyCurve*>& kept)
{
    int curves = 0;
    file.RewindScope();
    if (!file.SelectField("Objects") || !file.EnterChildren())
        return 0;
    while (file.SelectField("AnimationCurve"))
    {
        if (file.EnterChildren())
        {
            AnimKeyCurve* keys = shared;
            if (storage == Storage::PerCurve)
                kept.push_back(keys = AnimKeyCurve::Create());
            curves += !keys || ReadKeysIfDefault(*keys, file, false, false) ? 1 : 0;
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
    file.ReleaseField();
    return curves;
}

// Argument 0 only walks the curves' records: the cursor's share of the reading. Argument 2 also
// reports the heap bytes each kept curve holds (its storage object included).
void BM_ReadYardstickCurves(benchmark::State& state)
{
    KitStatus status;
    FieldFile file(&status, false);
    file.SetVersion7Mode(true);
    if (!file.OpenPath(ObjectsFilePath().c_str(), nullptr, false, true, nullptr))
    {
        state.SkipWithError("the object-heavy yardstick file is missing");
        return;
    }
    const auto storage = static_cast<Storage>(state.range(0));
    AnimKeyCurve* shared = storage == Storage::Shared ? AnimKeyCurve::Create() : nullptr;
    std::vector<AnimKeyCurve*> kept;
    int curves = 0;
    double heapPerCurve = 0;
    for (auto _ : state)
    {
        const size_t heapBefore = mallinfo2().uordblks;
        benchmark::DoNotOptimize(curves = ReadEveryCurve(file, storage, shared, kept));
        state.PauseTiming();
        if (!kept.empty())
            heapPerCurve = double(mallinfo2().uordblks - heapBefore) / double(kept.size());
        for (AnimKeyCurve* keys : kept)
            AnimKeyCurve::Destroy(keys);
        kept.clear();
        state.ResumeTiming();
    }
    state.counters["curves"] = curves;
    state.counters["per_curve"] =
        benchmark::Counter(double(curves) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (storage == Storage::PerCurve)
        state.counters["heap_bytes_per_curve"] = heapPerCurve;
    if (shared)
        AnimKeyCurve::Destroy(shared);
}
BENCHMARK(BM_ReadYardstickCurves)
    ->ArgName("storage")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// Appends a little-endian number to a byte string.
template <class T> void Put(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A child record of the curve: its name, its values' bytes and how many values they are.
struct Record
{
    std::string name;
    std::string values;
    uint32_t count;
};

// A 7.4 binary file holding one "AnimationCurve" with these children.
std::string CurveFile(const std::vector<Record>& children)
{
    std::string file("Kaydara FBX Binary  ", 20);
    file += '\0';
    file += '\x1a';
    file += '\0';
    Put(file, uint32_t(7400));
    auto record = [&file](const std::string& name, const std::string& valueBytes, uint32_t count,
                          const std::vector<Record>& nested)
    {
        const size_t start = file.size();
        Put(file, uint32_t(0));
        Put(file, count);
        Put(file, uint32_t(valueBytes.size()));
        file += char(name.size());
        file += name;
        file += valueBytes;
        for (const Record& child : nested)
        {
            const size_t childStart = file.size();
            Put(file, uint32_t(0));
            Put(file, child.count);
            Put(file, uint32_t(child.values.size()));
            file += char(child.name.size());
            file += child.name;
            file += child.values;
            const uint32_t end = uint32_t(file.size());
            std::memcpy(&file[childStart], &end, 4);
        }
        if (!nested.empty())
            file.append(13, '\0');
        const uint32_t end = uint32_t(file.size());
        std::memcpy(&file[start], &end, 4);
    };
    record("AnimationCurve", "", 0, children);
    file.append(13, '\0');
    return file;
}

// One value of the given type letter.
template <class T> std::string Value(char letter, T value)
{
    std::string bytes(1, letter);
    Put(bytes, value);
    return bytes;
}

// A 7.4 binary file with one "AnimationCurve" of n linear keys, one attribute for all.
std::string OneLongCurve(int n)
{
    std::vector<int64_t> ticks(static_cast<size_t>(n));
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        ticks[size_t(i)] = int64_t(i) * (TimeValue::TicksPerSecond / 30);
        values[size_t(i)] = float(i % 97);
    }
    auto array = [](char letter, const void* data, uint32_t count, uint32_t size)
    {
        std::string value(1, letter);
        Put(value, count);
        Put(value, uint32_t(0));
        Put(value, count * size);
        value.append(static_cast<const char*>(data), size_t(count) * size);
        return value;
    };
    const int32_t flags = KeyFlags::kLinear;
    const float words[4] = {};
    const int32_t refCount = n;
    return CurveFile({
        {"Default", Value('D', 0.0), 1},
        {"KeyVer", Value('I', int32_t(4009)), 1},
        {"KeyTime", array('l', ticks.data(), uint32_t(n), 8), 1},
        {"KeyValueFloat", array('f', values.data(), uint32_t(n), 4), 1},
        {"KeyAttrFlags", array('i', &flags, 1, 4), 1},
        {"KeyAttrDataFloat", array('f', words, 4, 4), 1},
        {"KeyAttrRefCount", array('i', &refCount, 1, 4), 1},
    });
}

// A 7.4 binary file with one "AnimationCurve" holding an old-style "Key" list of n linear keys
// whose times go t, t - 5 frames, t + 2 frames, ...: every second key is out of order.
std::string AlternatingKeyList(int n)
{
    const int64_t frame = TimeValue::TicksPerSecond / 30;
    std::string keys;
    for (int i = 0; i < n; ++i)
    {
        keys += Value('L', int64_t(i % 2 ? i - 5 : i) * frame);
        keys += Value('D', double(i % 97));
        keys += Value('C', 'L');
    }
    return CurveFile({
        {"Default", Value('D', 0.0), 1},
        {"KeyVer", Value('I', int32_t(4005)), 1},
        {"KeyCount", Value('I', int32_t(n)), 1},
        {"Key", keys, uint32_t(3 * n)},
    });
}

// Reads the file's one curve into keys, once per round.
void ReadCurveRounds(benchmark::State& state, const std::string& bytes, int expectedKeys)
{
    KitStatus status;
    FieldFile file(&status, false);
    file.SetVersion7Mode(true);
    if (!file.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true, nullptr))
    {
        state.SkipWithError(status.MessageText());
        return;
    }
    AnimKeyCurve* keys = AnimKeyCurve::Create();
    for (auto _ : state)
    {
        file.RewindScope();
        file.SelectField("AnimationCurve");
        file.EnterChildren();
        ReadKeysIfDefault(*keys, file, false, false);
        file.LeaveChildren();
        benchmark::DoNotOptimize(keys->KeyCount());
    }
    if (keys->KeyCount() != expectedKeys)
        state.SkipWithError("the curve does not hold the expected keys");
    AnimKeyCurve::Destroy(keys);
}

void BM_ReadLongCurve(benchmark::State& state)
{
    const int n = int(state.range(0));
    ReadCurveRounds(state, OneLongCurve(n), n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadLongCurve)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Half the keys are corrupt and dropped: the drop must stay linear in the keys.
void BM_ReadAlternatingKeyList(benchmark::State& state)
{
    const int n = int(state.range(0));
    ReadCurveRounds(state, AlternatingKeyList(n), n / 2);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadAlternatingKeyList)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
