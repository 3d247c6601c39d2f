// A whole import of the yardstick files through the importer and the 7.x reader into a scene,
// one manager and one scene per round (made and disposed of outside the timing): what a user of
// the converter waits for, from the importer call to a filled scene. Wall time is what counts
// (the reader is single-threaded, so CPU time is the same less the waits on the disk).
//
// Memory counters per round (Linux /proc): `peak_MiB` is the process's peak resident memory
// during the import (the peak is reset just before it, and it counts the pages of the file read
// through its mapping), `scene_MiB` what the filled scene keeps resident (resident memory once the
// reader is gone, less before the import), and `peak_per_scene` the
// import's own peak over that (1.0 = no transient memory beyond what the scene keeps).
// `page_faults` counts the import's minor faults: each first touch of a page costs several
// microseconds on virtual machines, so they are a large part of the time of big files.
//
// Like the programs that read scenes, it runs in glibc's huge-page heap (the shared bench main
// restarts it once, see foundation/HugePageHeap.h); GLIBC_TUNABLES=glibc.malloc.hugetlb=0
// measures 4 KiB pages.
//
// Make the files with ../shared/tools/gen_fbx.py (see its README) into ../bigfiles/, or name
// them with KESTROVA_BIG_FBX, KESTROVA_BIG75_FBX, KESTROVA_BIG10_FBX and KESTROVA_OBJECTS_FBX:
//   big.fbx     --meshes 500 --polys 3980 --ngons 40 --keys 60 --depth 5
//   big75.fbx   the same with --fbx75
//   big10.fbx   the same with --meshes 50 (a tenth of big.fbx: every stage should take a tenth)
//   objects.fbx --meshes 20000 --polys 20 --keys 10 --depth 8 --variants 50
#include "fileio/FbxImporter.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace kit;

constexpr double kMiB = 1024.0 * 1024.0;

std::string YardstickPath(const char* variable, const char* name)
{
    if (const char* path = std::getenv(variable))
        return path;
    return (std::filesystem::path(__FILE__).parent_path() / "../../bigfiles" / name).string();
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

void ImportRounds(benchmark::State& state, const std::string& path)
{
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    double peak = 0, held = 0, heldBefore = 0;
    long faults = 0;
    int objects = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        malloc_trim(0);
        heldBefore = StatusBytes("VmRSS");
        ResetPeakResident();
        faults = MinorFaults();
        state.ResumeTiming();
        bool read = importer->PrepareFile(path.c_str(), -1, nullptr) && importer->RunImport(scene);
        state.PauseTiming();
        faults = MinorFaults() - faults;
        peak = StatusBytes("VmHWM");
        if (!read)
            state.SkipWithError(importer->Status().MessageText());
        // What the scene holds: without the reader (and its view of the file) and the heap's
        // free pages.
        importer->ReleaseReader();
        malloc_trim(0);
        held = StatusBytes("VmRSS");
        objects = scene->CountMembersOf(FbxObject::ClassId);
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
    state.counters["objects"] = objects;
    state.counters["page_faults"] = double(faults);
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["scene_MiB"] = (held - heldBefore) / kMiB;
    state.counters["peak_per_scene"] = held > heldBefore ? (peak - heldBefore) / (held - heldBefore) : 0;
}

// A yardstick named by its variable, else found by name in ../bigfiles.
void BM_Import(benchmark::State& state, const char* variable, const char* name)
{
    ImportRounds(state, YardstickPath(variable, name));
}
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyFile, "KESTROVA_BIG_FBX", "big.fbx")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyFile7500, "KESTROVA_BIG75_FBX", "big75.fbx")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, ArrayHeavyTenth, "KESTROVA_BIG10_FBX", "big10.fbx")
    ->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, ObjectHeavyFile, "KESTROVA_OBJECTS_FBX", "objects.fbx")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
