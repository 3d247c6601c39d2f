// A whole import of the yardstick files through the importer and the 7.x reader into a scene,
// one manager and one scene per round (made and disposed of outside the timing): what a user of
// the converter waits for, from the importer call to a filled scene. Wall time is what counts.
// Each round runs in a child process of its own, so that its import fills a fresh heap as the
// converter's does: in one process, later rounds would reuse the pages the first one freed.
//
// Memory counters per round (Linux /proc): `peak_MiB` is the process's peak resident memory
// during the import (the peak is reset just before it, and it counts the pages of the file read
// through its mapping), `scene_MiB` what the filled scene keeps resident (resident memory once the
// reader is gone, less before the import), `scene_heap_MiB` the heap bytes the scene holds then
// (allocated, not resident: exact, unlike the page counts), and `peak_per_scene` the import's own
// peak over `scene_MiB` (1.0 = no transient memory beyond what the scene keeps). `page_faults`
// counts the import's minor faults: each first touch of a page costs several microseconds on
// virtual machines, so they are a large part of the time of big files.
//
// Where the time goes: every stage the importer and the reader mark (foundation/StageMarks.h)
// gets a counter "NN:<stage>" in milliseconds, NN its place in the import; the stages of the
// "Objects" section are named by object type, each the walk over that type's records. On a busy
// machine wall time mostly measures the others' load: KESTROVA_STAGE_CPU=1 makes the stage
// counters the importing thread's CPU time (its page faults included, helper threads not).
// Each stage also gets "NN:<stage> peak_MiB": the process's peak resident memory during that
// stage (the largest over the rounds), which tells where the import's peak happens, and
// "NN:<stage> file_MiB" the pages of files resident at its end (the largest over the rounds):
// how much of that peak is the file read through its mapping rather than heap.
//
// The fixed cost of an import: BM_SmallImport makes a manager, an importer and a scene, reads a
// small real file and disposes of the manager, as a program converting one small file (or a fuzz
// target) does for each file; BM_SmallImportProcess times whole processes doing that, from start
// (the huge-page restart included) to exit.
//
// Like the programs that read scenes, it runs in glibc's huge-page heap (restarted once, see
// foundation/HugePageHeap.h); GLIBC_TUNABLES=glibc.malloc.hugetlb=0 measures 4 KiB pages.
//
// Make the files with ../shared/tools/gen_fbx.py (see its README) into ../bigfiles/, or name
// them with KESTROVA_BIG_FBX, KESTROVA_BIG75_FBX, KESTROVA_BIG10_FBX and KESTROVA_OBJECTS_FBX:
//   big.fbx     --meshes 500 --polys 3980 --ngons 40 --keys 60 --depth 5
//   big75.fbx   the same with --fbx75
//   big10.fbx   the same with --meshes 50 (a tenth of big.fbx: every stage should take a tenth)
//   objects.fbx --meshes 20000 --polys 20 --keys 10 --depth 8 --variants 50
// KESTROVA_SMALL_FBX names the small file (default: a 24 KB fixture of ../shared/fixtures/fbx).
// BM_NullModels imports a million null models written here (bench/NullModelsFile.h): what one
// node with its attribute costs, in time and heap bytes (`us_per_node`, `heap_B_per_node`).
#include "NullModelsFile.h"
#include "fileio/FbxImporter.h"
#include "foundation/HugePageHeap.h"
#include "foundation/StageMarks.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using namespace kit;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

std::string YardstickPath(const char* variable, const char* name)
{
    if (const char* path = std::getenv(variable))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles" / name).string();
}

std::string SmallFilePath()
{
    if (const char* path = std::getenv("KESTROVA_SMALL_FBX"))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) /
            "../shared/fixtures/fbx/cube_big_endian_7500_binary.fbx")
        .string();
}

// A "VmRSS" or "VmHWM" line of /proc/self/status, in bytes (0 where /proc is missing).
double StatusBytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kib = std::strtol(line + length + 1, nullptr, 10);
    std::fclose(status);
    return kib * 1024.0;
}

// Bytes the heap has handed out and not taken back (the pools' slabs count whole).
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// From here on VmHWM follows the resident memory again.
void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Milliseconds of the calling thread's CPU time.
double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// The time between the marks of the importer and the reader, summed per stage over the rounds,
// stages in the order they first ended: wall time, or CPU time under KESTROVA_STAGE_CPU=1.
class StageTimes
{
public:
    void Start()
    {
        const char* cpu = std::getenv("KESTROVA_STAGE_CPU");
        cpu_ = cpu && std::strcmp(cpu, "1") == 0;
        last_ = Now();
        peak_ = 0;
        ListenToStages(&StageTimes::Heard, this);
    }
    void Stop() { ListenToStages(nullptr, nullptr); }

    // A child's round: its stages, as lines of "name<TAB>milliseconds peak file".
    void WriteStages(std::FILE* to) const
    {
        for (const Stage& stage : stages_)
            std::fprintf(to, "%s\t%.6f %.0f %.0f\n", stage.name.c_str(), stage.milliseconds,
                         stage.peak, stage.file);
    }
    void ReadStages(std::FILE* from)
    {
        char line[256];
        while (std::fgets(line, sizeof line, from))
        {
            char* tab = std::strchr(line, '\t');
            double milliseconds = 0, peak = 0, file = 0;
            if (!tab || std::sscanf(tab + 1, "%lf %lf %lf", &milliseconds, &peak, &file) != 3)
                continue;
            *tab = '\0';
            Add(line, milliseconds, peak, file);
        }
    }

    void Report(benchmark::State& state) const
    {
        for (size_t i = 0; i < stages_.size(); ++i)
        {
            char name[96];
            std::snprintf(name, sizeof name, "%02zu:%s", i + 1, stages_[i].name.c_str());
            state.counters[name] = stages_[i].milliseconds / double(state.iterations());
            std::snprintf(name, sizeof name, "%02zu:%s peak_MiB", i + 1, stages_[i].name.c_str());
            state.counters[name] = stages_[i].peak / kMiB;
            std::snprintf(name, sizeof name, "%02zu:%s file_MiB", i + 1, stages_[i].name.c_str());
            state.counters[name] = stages_[i].file / kMiB;
        }
    }
    // The largest of the stage peaks since Start, the peak after the last stage included.
    double Peak() const { return std::max(peak_, StatusBytes("VmHWM")); }

private:
    static void Heard(void* context, const char* stage)
    {
        auto& self = *static_cast<StageTimes*>(context);
        const double now = self.Now();
        // Each stage's peak on its own: read, then reset for the next stage.
        const double peak = StatusBytes("VmHWM");
        const double file = StatusBytes("RssFile");
        ResetPeakResident();
        self.peak_ = std::max(self.peak_, peak);
        self.Add(stage, now - self.last_, peak, file);
        self.last_ = self.Now();
    }
    double Now() const
    {
        return cpu_ ? ThreadCpuMilliseconds() : Milliseconds(Clock::now().time_since_epoch());
    }
    void Add(const char* name, double milliseconds, double peak, double file)
    {
        for (Stage& stage : stages_)
            if (stage.name == name)
            {
                stage.milliseconds += milliseconds;
                stage.peak = std::max(stage.peak, peak);
                stage.file = std::max(stage.file, file);
                return;
            }
        stages_.push_back({name, milliseconds, peak, file});
    }

    struct Stage
    {
        std::string name;
        double milliseconds;
        double peak;
        double file;
    };
    bool cpu_ = false;
    double last_ = 0;
    double peak_ = 0;
    std::vector<Stage> stages_;
};

bool Import(FbxImporter& importer, FbxScene& scene, const std::string& path)
{
    return importer.PrepareFile(path.c_str(), -1, nullptr) && importer.RunImport(&scene);
}

// What one round measured, in its child process.
struct Round
{
    int read = 0;
    double milliseconds = 0, peak = 0, held = 0, heldBefore = 0, heap = 0, heapBefore = 0;
    long faults = 0;
    int objects = 0;
    char error[160] = "";
};

// The child's side of a round: imports, then writes the round and its stages to `to`.
void ImportRound(const std::string& path, std::FILE* to)
{
    Round round;
    StageTimes stages;
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    malloc_trim(0);
    round.heldBefore = StatusBytes("VmRSS");
    round.heapBefore = HeapBytes();
    ResetPeakResident();
    round.faults = MinorFaults();
    stages.Start();
    const Clock::time_point start = Clock::now();
    round.read = Import(*importer, *scene, path);
    round.milliseconds = Milliseconds(Clock::now() - start);
    stages.Stop();
    round.faults = MinorFaults() - round.faults;
    round.peak = stages.Peak();
    if (!round.read)
        std::snprintf(round.error, sizeof round.error, "%s", importer->Status().MessageText());
    // What the scene holds: without the reader (and its view of the file) and the heap's
    // free pages.
    importer->ReleaseReader();
    malloc_trim(0);
    round.held = StatusBytes("VmRSS");
    round.heap = HeapBytes();
    round.objects = scene->CountMembersOf(FbxObject::ClassId);
    std::fwrite(&round, sizeof round, 1, to);
    stages.WriteStages(to);
    std::fflush(to);
}

// Runs a round in a child process; false (and the error in round) when it could not.
bool RoundInChild(const std::string& path, Round& round, StageTimes& stages)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        std::FILE* to = fdopen(ends[1], "w");
        if (to)
            ImportRound(path, to);
        _exit(to ? 0 : 1);
    }
    close(ends[1]);
    std::FILE* from = child > 0 ? fdopen(ends[0], "r") : nullptr;
    bool measured = from && std::fread(&round, sizeof round, 1, from) == 1;
    if (measured)
        stages.ReadStages(from);
    if (from)
        std::fclose(from);
    else
        close(ends[0]);
    int status = 0;
    if (child > 0)
        measured = waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0 && measured;
    if (!measured)
        std::snprintf(round.error, sizeof round.error, "the round's process failed");
    return measured && round.read;
}

// The rounds' mean import time in milliseconds (0 when a round failed).
double ImportRounds(benchmark::State& state, const std::string& path)
{
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return 0;
    }
    Round round;
    StageTimes stages;
    double milliseconds = 0;
    for (auto _ : state)
    {
        if (!RoundInChild(path, round, stages))
        {
            state.SkipWithError(round.error);
            break;
        }
        state.SetIterationTime(round.milliseconds / 1000);
        milliseconds += round.milliseconds;
    }
    if (state.error_occurred())
        return 0;
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
    state.counters["objects"] = round.objects;
    state.counters["page_faults"] = double(round.faults);
    state.counters["peak_MiB"] = round.peak / kMiB;
    state.counters["scene_MiB"] = (round.held - round.heldBefore) / kMiB;
    state.counters["scene_heap_MiB"] = (round.heap - round.heapBefore) / kMiB;
    state.counters["peak_per_scene"] =
        round.held > round.heldBefore
            ? (round.peak - round.heldBefore) / (round.held - round.heldBefore)
            : 0;
    stages.Report(state);
    return milliseconds / double(state.iterations());
}

// A yardstick named by its variable, else found by name in ../bigfiles.
void BM_Import(benchmark::State& state, const char* variable, const char* name)
{
    ImportRounds(state, YardstickPath(variable, name));
}
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyFile, "KESTROVA_BIG_FBX", "big.fbx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyFile7500, "KESTROVA_BIG75_FBX", "big75.fbx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyTenth, "KESTROVA_BIG10_FBX", "big10.fbx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Import, ObjectHeavyFile, "KESTROVA_OBJECTS_FBX", "objects.fbx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// A million null models and nothing else: a node's own time and bytes.
void BM_NullModels(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const double milliseconds = ImportRounds(state, bench_files::NullModelsFile(nodes));
    if (milliseconds == 0)
        return;
    state.counters["us_per_node"] = 1000 * milliseconds / nodes;
    state.counters["heap_B_per_node"] = state.counters["scene_heap_MiB"] * kMiB / nodes;
}
BENCHMARK(BM_NullModels)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// One small file from nothing to nothing: manager, importer and scene made, the file read, the
// manager disposed of; counters give each step's share in microseconds.
void BM_SmallImport(benchmark::State& state)
{
    const std::string path = SmallFilePath();
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    double made = 0, read = 0, disposed = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        const Clock::time_point ready = Clock::now();
        if (!Import(*importer, *scene, path))
            state.SkipWithError(importer->Status().MessageText());
        const Clock::time_point imported = Clock::now();
        manager->DisposeManager();
        const Clock::time_point end = Clock::now();
        made += Milliseconds(ready - start);
        read += Milliseconds(imported - ready);
        disposed += Milliseconds(end - imported);
    }
    const double rounds = double(state.iterations());
    state.counters["make_us"] = 1000 * made / rounds;
    state.counters["import_us"] = 1000 * read / rounds;
    state.counters["dispose_us"] = 1000 * disposed / rounds;
}
BENCHMARK(BM_SmallImport)->Unit(benchmark::kMicrosecond);

// Whole processes importing the small file (this program with --import-once), start to exit.
void BM_SmallImportProcess(benchmark::State& state)
{
    const std::string path = SmallFilePath();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--import-once";
    char* arguments[] = {self.data(), flag.data(), const_cast<char*>(path.c_str()), nullptr};
    double cpu = 0;
    for (auto _ : state)
    {
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environ) != 0 ||
            wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the import process failed");
            return;
        }
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_SmallImportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a program converting one file does before its conversion: exit code 0 when it read.
int ImportOnce(const char* path)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    const bool read = Import(*importer, *scene, path);
    manager->DisposeManager();
    return read ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    kit::RestartWithHugePageHeap(argv);
    if (argc == 3 && std::strcmp(argv[1], "--import-once") == 0)
        return ImportOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
