// What each kind of object holds once a 7.x file is read, beside the bytes of its own data.
//
// Each yardstick is imported once: the object-heavy one (gen_fbx.py --meshes 20000 --polys 20
// --keys 10 --depth 8 --variants 50, named by KESTROVA_OBJECTS_FBX, else bigfiles/objects.fbx
// beside the repository) and the array-heavy one (--meshes 500 --polys 3980 --ngons 40 --keys 60
// --depth 5, KESTROVA_BIG_FBX, else bigfiles/big.fbx). The reader walks the "Objects" section type by type and marks
// the end of each walk (foundation/StageMarks.h); the heap's growth over a walk, divided by the
// type's records, is what one object of the type holds (`held_B`): the object, its property
// values, names, arrays and keys. The kinds: node (a "Model" record; its attribute is its mesh),
// mesh ("Geometry", with its arrays), material, texture, video, curve node, curve (with its 10
// keys) and link. Links are made after the walks: the growth over the
// "Connections" stage, per "C" record, is a link's share (both ends). `file_B` is the record's
// own size in the file with its arrays decoded: roughly what a reader that kept the record as it
// stands would hold. The scene's total (`scene_heap_MiB`) is the heap's growth over the whole
// import, reader released.
//
// Keys: two small files made here, each of 10 000 curves with 10 or 20 keys, are imported
// alike; the growth between them per added key is what a key holds (`held_B`), its five file
// values (time, value, flags, four attribute words, reference count) `file_B`.
//
// Heap bytes are what the heap handed out and has not taken back (mallinfo2), pooled slabs
// counted whole: deterministic, unlike resident pages.
#include "fileio/FbxImporter.h"
#include "foundation/StageMarks.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace kit;

// A yardstick file: named by its variable, else found by name in bigfiles/ beside the repository.
struct Yardstick
{
    const char* variable;
    const char* name;

    std::string Path() const
    {
        if (const char* path = std::getenv(variable))
            return path;
        return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles" / name).string();
    }
};

const Yardstick kObjectHeavy{"KESTROVA_OBJECTS_FBX", "objects.fbx"};
const Yardstick kArrayHeavy{"KESTROVA_BIG_FBX", "big.fbx"};

double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// --- The file's own sizes: a plain walk over the binary records ---

struct RecordTally
{
    int64_t records = 0;
    double bytes = 0; // arrays decoded
};

class BinaryRecords
{
public:
    explicit BinaryRecords(std::string bytes) : bytes_(std::move(bytes))
    {
        if (bytes_.size() > 27)
            version_ = Read(23, 4);
        wide_ = version_ >= 7500;
    }

    // Per name, the records directly under the top-level record of that name.
    std::map<std::string, RecordTally> ChildrenOf(const char* topName) const
    {
        std::map<std::string, RecordTally> tallies;
        for (uint64_t at = 27; Header header = HeaderAt(at); at = header.end)
        {
            if (header.name != topName)
                continue;
            for (uint64_t child = header.childrenStart; child < header.end;)
            {
                const Header inner = HeaderAt(child);
                if (!inner)
                    break;
                child = inner.end;
                RecordTally& tally = tallies[inner.name];
                tally.records += 1;
                tally.bytes += OwnBytes(inner, 0);
            }
        }
        return tallies;
    }

private:
    struct Header
    {
        uint64_t start = 0, end = 0, values = 0, valuesStart = 0, childrenStart = 0;
        std::string name;
        explicit operator bool() const { return end > start; }
    };

    uint64_t Read(uint64_t at, int size) const
    {
        uint64_t value = 0;
        if (at + size <= bytes_.size())
            std::memcpy(&value, bytes_.data() + at, size_t(size));
        return value;
    }

    // The record at the offset; an empty header for the null record or past the bytes.
    Header HeaderAt(uint64_t at) const
    {
        const int word = wide_ ? 8 : 4;
        Header header;
        header.start = at;
        header.end = Read(at, word);
        header.values = Read(at + word, word);
        const uint64_t listLength = Read(at + 2 * word, word);
        const uint64_t nameLength = Read(at + 3 * word, 1);
        header.valuesStart = at + 3 * word + 1 + nameLength;
        header.childrenStart = header.valuesStart + listLength;
        if (header.end <= at || header.end > bytes_.size() || header.childrenStart > header.end)
            return Header{};
        header.name.assign(bytes_.data() + at + 3 * word + 1, nameLength);
        return header;
    }

    // The record's bytes with every array of it and its children decoded.
    double OwnBytes(const Header& header, int depth) const
    {
        double bytes = double(header.end - header.start);
        uint64_t at = header.valuesStart;
        for (uint64_t i = 0; i < header.values && at < header.childrenStart; ++i)
        {
            const char letter = bytes_[at++];
            uint64_t stored = 0, decoded = 0;
            if (const int size = ScalarSize(letter); size > 0)
                stored = decoded = uint64_t(size);
            else if (letter == 'S' || letter == 'R')
                stored = decoded = 4 + Read(at, 4);
            else
            {
                // An array: count, encoding and stored length, then the stored bytes.
                stored = 12 + Read(at + 8, 4);
                decoded = 12 + Read(at, 4) * uint64_t(ArrayElementSize(letter));
            }
            bytes += double(decoded) - double(stored);
            at += stored;
        }
        for (uint64_t child = header.childrenStart; depth < 32 && child < header.end;)
        {
            const Header inner = HeaderAt(child);
            if (!inner)
                break;
            child = inner.end;
            bytes += OwnBytes(inner, depth + 1) - double(inner.end - inner.start);
        }
        return bytes;
    }

    static int ScalarSize(char letter)
    {
        switch (letter)
        {
        case 'C':
            return 1;
        case 'Y':
            return 2;
        case 'I':
        case 'F':
            return 4;
        case 'L':
        case 'D':
            return 8;
        default:
            return 0;
        }
    }
    static int ArrayElementSize(char letter)
    {
        return letter == 'b' || letter == 'c' ? 1 : letter == 'i' || letter == 'f' ? 4 : 8;
    }

    std::string bytes_;
    uint64_t version_ = 0;
    bool wide_ = false;
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Heap growth per stage of an import ---

struct ImportAccount
{
    std::map<std::string, double> stageBytes;
    double sceneBytes = 0;
    bool read = false;
};

ImportAccount AccountImport(const std::string& path)
{
    struct Listener
    {
        ImportAccount* account;
        double last;
        static void Heard(void* context, const char* stage)
        {
            auto& self = *static_cast<Listener*>(context);
            const double now = HeapBytes();
            self.account->stageBytes[stage] += now - self.last;
            self.last = now;
        }
    };
    ImportAccount account;
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    const double before = HeapBytes();
    Listener listener{&account, before};
    ListenToStages(&Listener::Heard, &listener);
    account.read = importer->PrepareFile(path.c_str(), -1, nullptr) && importer->RunImport(scene);
    if (!account.read)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), importer->Status().MessageText());
    ListenToStages(nullptr, nullptr);
    importer->ReleaseReader();
    account.sceneBytes = HeapBytes() - before;
    manager->DisposeManager();
    return account;
}

// --- The yardstick's kinds ---

struct Kind
{
    const char* recordName; // the "Objects" record type, or the "Connections" record
    const char* stage;      // the stage whose growth it holds
};

constexpr Kind kKinds[] = {
    {"Model", "Model"},
    {"Geometry", "Geometry"},
    {"Material", "Material"},
    {"Texture", "Texture"},
    {"Video", "Video"},
    {"AnimationCurveNode", "AnimationCurveNode"},
    {"AnimationCurve", "AnimationCurve"},
    {"C", "connections"},
};

struct YardstickAccount
{
    ImportAccount import;
    std::map<std::string, RecordTally> objects, connections;
};

// Each file is imported once, when a benchmark first asks for it.
const YardstickAccount& AccountOf(const Yardstick& file)
{
    static std::map<const Yardstick*, YardstickAccount> accounts;
    if (const auto found = accounts.find(&file); found != accounts.end())
        return found->second;
    YardstickAccount& made = accounts[&file];
    const std::string path = file.Path();
    if (!std::filesystem::exists(path))
        return made;
    const BinaryRecords records(FileBytes(path));
    made.objects = records.ChildrenOf("Objects");
    made.connections = records.ChildrenOf("Connections");
    made.import = AccountImport(path);
    return made;
}

void BM_KindBytes(benchmark::State& state, const Yardstick& file, const Kind& kind)
{
    const YardstickAccount& account = AccountOf(file);
    if (!account.import.read)
    {
        state.SkipWithError(("cannot import " + file.Path()).c_str());
        return;
    }
    const bool link = std::strcmp(kind.stage, "connections") == 0;
    const auto& tallies = link ? account.connections : account.objects;
    const auto tally = tallies.find(kind.recordName);
    const auto grown = account.import.stageBytes.find(kind.stage);
    if (tally == tallies.end() || tally->second.records == 0 ||
        grown == account.import.stageBytes.end())
    {
        state.SkipWithError("the file holds no such records");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tally->second.records);
    const double records = double(tally->second.records);
    state.counters["count"] = records;
    state.counters["held_B"] = grown->second / records;
    state.counters["file_B"] = tally->second.bytes / records;
    state.counters["held_MiB"] = grown->second / (1024.0 * 1024.0);
}

void BM_YardstickScene(benchmark::State& state, const Yardstick& file)
{
    const YardstickAccount& account = AccountOf(file);
    if (!account.import.read)
    {
        state.SkipWithError(("cannot import " + file.Path()).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(account.import.sceneBytes);
    double objects = 0;
    for (const auto& [name, tally] : account.objects)
        objects += double(tally.records);
    state.counters["objects"] = objects;
    state.counters["scene_heap_MiB"] = account.import.sceneBytes / (1024.0 * 1024.0);
    state.counters["per_object_B"] = account.import.sceneBytes / objects;
}

// --- Keys: the same curves with 10 and with 20 keys ---

constexpr int kCurves = 10000;

std::string CurvesFile(int keys)
{
    kit_test::BinaryFbxWriter file;
    file.HeaderExtension(7400);
    // Any 16 bytes and a time: the reader checks the footer code made of them.
    file.Identity(std::string(16, '\x5a'), "2024-05-17 12:34:56:789");
    file.Begin("Definitions");
    for (const char* type : {"AnimationStack", "AnimationLayer", "AnimationCurve"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    std::vector<int64_t> times(size_t(keys), 0);
    std::vector<float> values(static_cast<size_t>(keys));
    const std::vector<float> data(static_cast<size_t>(4 * keys), 0.0f);
    for (int k = 0; k < keys; ++k)
    {
        times[size_t(k)] = int64_t(k) * 1924423250; // a frame at 24 frames a second
        values[size_t(k)] = float(k % 7);
    }
    const std::vector<int32_t> flags(size_t(keys), 0x2108), references(size_t(keys), 1);
    file.Begin("Objects");
    file.Begin("AnimationStack").Long(1).String("Take 001", "AnimStack").String("").End();
    file.Begin("AnimationLayer")
        .Long(2)
        .String("BaseLayer", "AnimLayer")
        .String("")
        .EndWithEmptyChildren();
    for (int i = 0; i < kCurves; ++i)
    {
        file.Begin("AnimationCurve").Long(100 + i).String("", "AnimCurve").String("");
        file.Begin("Default").Double(0).End();
        file.Begin("KeyVer").Int(4008).End();
        file.Begin("KeyTime").LongArray(times).End();
        file.Begin("KeyValueFloat").FloatArray(values).End();
        file.Begin("KeyAttrFlags").IntArray(flags).End();
        file.Begin("KeyAttrDataFloat").FloatArray(data).End();
        file.Begin("KeyAttrRefCount").IntArray(references).End();
        file.End();
    }
    file.End();
    return file.Finish();
}

// The heap bytes a scene of the curves holds.
double CurvesSceneBytes(int keys)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kestrova_curves_" + std::to_string(keys) + ".fbx");
    std::ofstream(path, std::ios::binary) << CurvesFile(keys);
    const ImportAccount account = AccountImport(path.string());
    std::filesystem::remove(path);
    return account.read ? account.sceneBytes : -1;
}

void BM_KeyBytes(benchmark::State& state)
{
    double fewer = 0, more = 0;
    for (auto _ : state)
    {
        fewer = CurvesSceneBytes(10);
        more = CurvesSceneBytes(20);
    }
    if (fewer < 0 || more < 0)
    {
        state.SkipWithError("the curve files did not read");
        return;
    }
    state.counters["held_B"] = (more - fewer) / (10.0 * kCurves);
    state.counters["file_B"] = 8 + 4 + 4 + 16 + 4;
    state.counters["curve_with_10_keys_held_B"] = fewer / kCurves;
}

} // namespace

BENCHMARK_CAPTURE(BM_YardstickScene, objects, kObjectHeavy)->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/node, kObjectHeavy, kKinds[0])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/mesh, kObjectHeavy, kKinds[1])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/material, kObjectHeavy, kKinds[2])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/texture, kObjectHeavy, kKinds[3])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/video, kObjectHeavy, kKinds[4])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/curve_node, kObjectHeavy, kKinds[5])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/curve_with_keys, kObjectHeavy, kKinds[6])
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, objects/link, kObjectHeavy, kKinds[7])->Iterations(1);
// The array-heavy file's kinds: the same walks, on few objects with large arrays.
BENCHMARK_CAPTURE(BM_YardstickScene, big, kArrayHeavy)->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/node, kArrayHeavy, kKinds[0])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/mesh, kArrayHeavy, kKinds[1])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/material, kArrayHeavy, kKinds[2])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/curve_node, kArrayHeavy, kKinds[5])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/curve_with_keys, kArrayHeavy, kKinds[6])->Iterations(1);
BENCHMARK_CAPTURE(BM_KindBytes, big/link, kArrayHeavy, kKinds[7])->Iterations(1);
BENCHMARK(BM_KeyBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
